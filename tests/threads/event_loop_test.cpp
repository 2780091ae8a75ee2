/*
 * Tests for the event loop and its timers. Calls posted from another thread run on the loop's own
 * thread, in order. RunSync blocks its caller until the call has run and passes any exception back
 * to it. WaitServing serves only those synchronous calls. Message hooks see each message before
 * dispatch and can stop it there. Timers run against a clock the test moves by hand, started near
 * the 32-bit wrap, and a wake source can feed input into the loop while it waits.
 */
#include "ui/event_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ui/timer.h"

namespace orvel {
namespace {

TEST(EventLoop, PostedCallsRunOnTheMainThreadInOrder) {
    EventLoop loop;
    std::vector<int> seen;
    std::thread other([&] {
        for (int i = 0; i < 3; ++i)
            loop.Post([&, i] {
                // The check only means something because Run on this thread executes the posted
                // calls, not the thread that posted them.
                EXPECT_TRUE(loop.IsMainThread());
                seen.push_back(i);
            });
        loop.Quit();
    });
    loop.Run();
    other.join();
    loop.ProcessMessages(); // Quit may overtake the last posts
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

TEST(EventLoop, RunSyncReturnsAfterTheCallRanAndPassesErrorsBack) {
    EventLoop loop;
    std::atomic<bool> ran{false};
    bool threw = false;
    std::thread other([&] {
        loop.RunSync([&] { ran = true; });
        EXPECT_TRUE(ran);
        try {
            loop.RunSync([] { throw std::runtime_error("step failed"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        loop.Quit();
    });
    loop.Run();
    other.join();
    EXPECT_TRUE(threw);

    bool inline_ran = false;
    loop.RunSync([&] { inline_ran = true; }); // the main thread runs it at once
    EXPECT_TRUE(inline_ran);
}

TEST(EventLoop, WaitServingServesSyncCallsButNothingElse) {
    EventLoop loop;
    std::atomic<bool> ended{false};
    int steps = 0;
    bool posted_ran = false;
    // This call is posted before WaitServing starts and must still be pending afterwards, which
    // shows that only RunSync calls are served during the wait.
    loop.Post([&] { posted_ran = true; });
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            loop.RunSync([&] { ++steps; });
        ended = true;
        // The last RunSync has already returned when `ended` turns true, so this wake makes the
        // waiting loop check the predicate again.
        loop.Wake();
    });
    loop.WaitServing([&] { return ended.load(); });
    worker.join();
    EXPECT_EQ(steps, 5);
    EXPECT_FALSE(posted_ran);
    loop.ProcessMessages();
    EXPECT_TRUE(posted_ran);
}

TEST(EventLoop, HookSeesMessagesFirstAndCanSwallowThem) {
    EventLoop loop;
    std::vector<UINT> hooked, dispatched;
    const int hook = loop.AddMessageHook([&](const TMessage& m, bool& handled) {
        hooked.push_back(m.Msg);
        // Only the button press is marked handled, so the key goes on to the window and the click
        // does not.
        handled = m.Msg == WM_LBUTTONDOWN;
    });
    auto window = [&](const TMessage& m) { dispatched.push_back(m.Msg); };
    loop.PostMessage({WM_KEYDOWN, 65, 0}, window);
    loop.PostMessage({WM_LBUTTONDOWN, 0, MakePointLParam(-3, 7)}, window);
    loop.ProcessMessages();
    EXPECT_EQ(hooked, (std::vector<UINT>{WM_KEYDOWN, WM_LBUTTONDOWN}));
    EXPECT_EQ(dispatched, (std::vector<UINT>{WM_KEYDOWN}));

    loop.RemoveMessageHook(hook);
    loop.PostMessage({WM_LBUTTONDOWN, 0, 0}, window);
    loop.ProcessMessages();
    EXPECT_EQ(dispatched.size(), 2u);
    // Packing -3 and 7 and reading them back shows that negative coordinates survive the round
    // trip.
    EXPECT_EQ(PointX(MakePointLParam(-3, 7)), -3);
    EXPECT_EQ(PointY(MakePointLParam(-3, 7)), 7);
}

// Timers on a loop whose clock the test moves by hand.
class TimerTest : public ::testing::Test {
  protected:
    TimerTest() {
        loop.SetClock([this] { return now; });
        timer.OnTimer = [this] { ++ticks; };
    }
    void Advance(std::uint32_t ms) {
        // Starting from 0xFFFFFF00, 256 ms bring the clock to 0. The first timer test advances 450
        // ms in total and ends at 0xC2, so its due times cross the wrap.
        now += ms;
        loop.ProcessMessages();
    }
    std::uint32_t now = 0xFFFFFF00u; // close to the wrap of the counter
    EventLoop loop;
    TTimer timer{loop};
    int ticks = 0;
};

TEST_F(TimerTest, FiresEveryIntervalAndOnceWhenLate) {
    timer.SetInterval(100);
    EXPECT_EQ(loop.MillisecondsToNextTimer(), 100);
    Advance(99);
    EXPECT_EQ(ticks, 0);
    Advance(1);
    EXPECT_EQ(ticks, 1);
    Advance(350); // late: one tick, the next a full interval after it
    EXPECT_EQ(ticks, 2);
    // The late tick came at 450 ms, and the next is due 100 ms after that tick, not on the
    // original grid.
    EXPECT_EQ(loop.MillisecondsToNextTimer(), 100);
}

TEST_F(TimerTest, IntervalZeroNeverFires) {
    timer.SetInterval(0);
    // -1 means that no timer is due at all.
    EXPECT_EQ(loop.MillisecondsToNextTimer(), -1);
    Advance(100000);
    EXPECT_EQ(ticks, 0);
}

TEST_F(TimerTest, DisablingStopsAndEnablingRearmsForAFullInterval) {
    timer.SetInterval(100);
    Advance(90);
    // Disabling 90 ms into the interval drops the 10 ms that were left; re-enabling counts a fresh
    // 100 ms.
    timer.SetEnabled(false);
    Advance(500);
    EXPECT_EQ(ticks, 0);
    timer.SetEnabled(true);
    Advance(99);
    EXPECT_EQ(ticks, 0);
    Advance(1);
    EXPECT_EQ(ticks, 1);
}

TEST_F(TimerTest, TickPassesTheHookAsWmTimer) {
    std::vector<WPARAM> seen;
    loop.AddMessageHook([&](const TMessage& m, bool& handled) {
        if (m.Msg == WM_TIMER) seen.push_back(m.WParam);
    });
    timer.SetInterval(10);
    Advance(10);
    // The hook receives the tick as WM_TIMER carrying the timer's Id, and the timer's handler
    // still runs afterwards.
    EXPECT_EQ(seen, std::vector<WPARAM>{timer.Id()});
    EXPECT_EQ(ticks, 1);
}

TEST_F(TimerTest, HandlerMayDestroyAnotherDueTimer) {
    auto other = std::make_unique<TTimer>(loop);
    other->SetInterval(10);
    int other_ticks = 0;
    other->OnTimer = [&] { ++other_ticks; };
    timer.SetInterval(10);
    // Both timers are due at the same moment; once the other timer has been destroyed, its handler
    // must not be called.
    timer.OnTimer = [&] { other.reset(); };
    Advance(10);
    EXPECT_EQ(other_ticks, 0);
}

// A back end's own event queue: input arrives while the loop sleeps in it.
class ScriptedSource : public WakeSource {
  public:
    explicit ScriptedSource(EventLoop& loop) : loop_(loop) {}
    void Wait(int timeoutMs) override {
        // Only a blocking wait feeds the Escape key, and only once; zero-timeout polls add
        // nothing. The key's handler ends Run.
        if (timeoutMs != 0 && !fed_) {
            fed_ = true;
            loop_.PostMessage({WM_KEYDOWN, 27, 0}, [this](const TMessage&) { loop_.Quit(); });
        }
    }
    void Wake() override { wakes_++; }
    std::atomic<int> wakes_{0};

  private:
    EventLoop& loop_;
    bool fed_ = false;
};

TEST(EventLoop, WakeSourceFeedsInputIntoTheLoop) {
    EventLoop loop;
    ScriptedSource source(loop);
    loop.SetWakeSource(&source);
    loop.Run(); // ends through the key the source fed in
    EXPECT_GT(source.wakes_.load(), 0);
    // The source is destroyed before the loop, so it is detached here and the loop keeps no
    // pointer to it.
    loop.SetWakeSource(nullptr);
}

} // namespace
} // namespace orvel
