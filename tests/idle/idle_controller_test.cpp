/*
 * Exercises the idle controller, which turns desktop events into actions and tracks its phase
 * through State(). Each call returns an action: DesktopIdle, DesktopActive, Recheck of the gates
 * and ShowEnded. The gates are a screen lock and an inhibitor, and either one holds a show off.
 * IsShowCrash sorts how a show's process ended. A crash restarts the show only within a count per
 * time span given to the constructor, and never into a locked session.
 */
#include "idle/idle_controller.h"

#include <gtest/gtest.h>

#include <csignal>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr IdleGates kOpen{};
constexpr IdleGates kLocked{true, false};
constexpr IdleGates kInhibited{false, true};
const ProgramEnd kQuit{false, 0};
const ProgramEnd kSegfault{true, SIGSEGV};

// Exit code 0 and the TERM, INT and HUP signals count as ordinary ends. Any other signal,
// including KILL, and any non-zero exit code count as crashes.
TEST(IdleController, CrashTable) {
    struct Case {
        ProgramEnd end;
        bool crash;
    } cases[] = {
        {{false, 0}, false},     {{true, SIGTERM}, false}, {{true, SIGINT}, false},
        {{true, SIGHUP}, false}, {{true, SIGSEGV}, true},  {{true, SIGABRT}, true},
        {{true, SIGKILL}, true}, {{false, 1}, true},       {{false, 127}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsShowCrash(c.end), c.crash) << c.end.BySignal << " " << c.end.Code;
}

TEST(IdleController, OneShowPerIdlePeriod) {
    IdleController idle;
    EXPECT_EQ(idle.DesktopIdle(kOpen), IdleAction::StartShow);
    // A second idle report while the show runs starts nothing.
    EXPECT_EQ(idle.DesktopIdle(kOpen), IdleAction::None);
    EXPECT_EQ(idle.ShowEnded(IdleClock::now(), kQuit, kOpen), IdleAction::None);
    EXPECT_EQ(idle.State(), IdleState::WaitingForActive);
    EXPECT_EQ(idle.DesktopActive(), IdleAction::None);
    EXPECT_EQ(idle.State(), IdleState::WaitingForIdle);
    EXPECT_EQ(idle.DesktopIdle(kOpen), IdleAction::StartShow);
}

// A touch while the show runs leaves the state at ShowRunning. When the show then ends, the
// controller goes straight back to WaitingForIdle instead of waiting for activity.
TEST(IdleController, TouchDuringShowArmsTheNextPeriod) {
    IdleController idle;
    idle.DesktopIdle(kOpen);
    idle.DesktopActive();
    EXPECT_EQ(idle.State(), IdleState::ShowRunning);
    idle.ShowEnded(IdleClock::now(), kQuit, kOpen);
    EXPECT_EQ(idle.State(), IdleState::WaitingForIdle);
}

TEST(IdleController, LockAndInhibitorHoldOffUntilTheyGo) {
    for (IdleGates closed : {kLocked, kInhibited}) {
        IdleController idle;
        EXPECT_EQ(idle.DesktopIdle(closed), IdleAction::None);
        EXPECT_EQ(idle.State(), IdleState::HeldOff);
        EXPECT_EQ(idle.Recheck(closed), IdleAction::None);
        EXPECT_EQ(idle.Recheck(kOpen), IdleAction::StartShow);
    }
    // A touch while held off ends that idle period.
    IdleController idle;
    idle.DesktopIdle(kInhibited);
    idle.DesktopActive();
    EXPECT_EQ(idle.Recheck(kOpen), IdleAction::None);
}

TEST(IdleController, LockUnderTheShowEndsIt) {
    IdleController idle;
    idle.DesktopIdle(kOpen);
    // While a show runs the inhibitor gate alone changes nothing, but a lock does stop the show.
    EXPECT_EQ(idle.Recheck(kInhibited), IdleAction::None); // the show's own hold
    EXPECT_EQ(idle.Recheck(kLocked), IdleAction::StopShow);
    // The stopped show's SIGTERM is no crash.
    EXPECT_EQ(idle.ShowEnded(IdleClock::now(), {true, SIGTERM}, kLocked), IdleAction::None);
}

// The limit is three restarts in a minute. Crashes at t0, t0+1s and t0+2s restart the show, while
// the fourth at t0+3s does not. At t0+30s all three restarts still lie within the last minute, so
// it is refused again. At t0+61s the restart at t0 has aged out, leaving fewer than three.
TEST(IdleController, CrashRestartsAtMostThreeTimesAMinute) {
    IdleController idle({3, 60s});
    const auto t0 = IdleClock::now();
    ASSERT_EQ(idle.DesktopIdle(kOpen), IdleAction::StartShow);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(idle.ShowEnded(t0 + std::chrono::seconds(i), kSegfault, kOpen),
                  IdleAction::StartShow)
            << i;
    EXPECT_EQ(idle.ShowEnded(t0 + 3s, kSegfault, kOpen), IdleAction::None);
    EXPECT_EQ(idle.State(), IdleState::WaitingForActive);

    // The next idle period starts the show again; restarts count in a sliding minute.
    idle.DesktopActive();
    ASSERT_EQ(idle.DesktopIdle(kOpen), IdleAction::StartShow);
    EXPECT_EQ(idle.ShowEnded(t0 + 30s, kSegfault, kOpen), IdleAction::None);
    idle.DesktopActive();
    ASSERT_EQ(idle.DesktopIdle(kOpen), IdleAction::StartShow);
    EXPECT_EQ(idle.ShowEnded(t0 + 61s, kSegfault, kOpen), IdleAction::StartShow);
}

TEST(IdleController, NoRestartIntoALockedSession) {
    IdleController idle;
    idle.DesktopIdle(kOpen);
    // A crash while locked leaves the controller HeldOff, waiting for a recheck with the gates
    // open.
    EXPECT_EQ(idle.ShowEnded(IdleClock::now(), kSegfault, kLocked), IdleAction::None);
    EXPECT_EQ(idle.State(), IdleState::HeldOff);
}

} // namespace
} // namespace orvel
