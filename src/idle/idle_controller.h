#pragma once
// Idle mode's states: waiting for the desktop to go idle, held off (locked
// or inhibited) while it stays idle, the show running, and after the show
// waiting for the next touch so that one idle period gives one show. The
// caller feeds it what happens and does what it answers; it keeps no clock
// and asks nothing itself, so every path is testable without a desktop.

#include "os/programs.h"

#include <chrono>
#include <deque>

namespace orvel {

using IdleClock = std::chrono::steady_clock;

// Whether the show may start now.
struct IdleGates {
    bool Locked = false;
    bool Inhibited = false;
    bool Open() const { return !Locked && !Inhibited; }
};

// At most `Count` restarts after a crash within `Window`; past that, the show
// waits for the next idle period.
struct RestartLimit {
    int Count = 3;
    std::chrono::seconds Window{60};
};

// A crash is an end the show did not choose: a signal other than the
// session's requests to end, or a failure status.
bool IsShowCrash(const ProgramEnd& end);

enum class IdleState { WaitingForIdle, HeldOff, ShowRunning, WaitingForActive };
enum class IdleAction { None, StartShow, StopShow };

class IdleController {
  public:
    explicit IdleController(RestartLimit limit = {}) : FLimit(limit) {}

    IdleState State() const { return FState; }

    // The source says the desktop went idle.
    IdleAction DesktopIdle(IdleGates gates);
    // The source says somebody touched keyboard or pointer.
    IdleAction DesktopActive();
    // Asked now and then while held off or while the show runs: a session
    // locked under the show ends it, an inhibitor gone lets it start.
    IdleAction Recheck(IdleGates gates);
    // The show ended (or could not start: pass a failure end).
    IdleAction ShowEnded(IdleClock::time_point now, const ProgramEnd& end, IdleGates gates);

  private:
    IdleAction Start(IdleGates gates);

    RestartLimit FLimit;
    IdleState FState = IdleState::WaitingForIdle;
    // While the show runs: whether the desktop went active meanwhile, which
    // makes the next idle period start only after a fresh Idle.
    bool FActiveDuringShow = false;
    std::deque<IdleClock::time_point> FRestarts;
};

} // namespace orvel
