#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "gfx/region.h"
#include "loop_helpers.h"
#include "transitions/orvelscreen.h"
#include "ui/control.h"

namespace orvel {
namespace {

using testing::Drain;
using testing::RunUntil;

std::vector<int> Steps(int from, int to, int step) {
    std::vector<int> values;
    for (int v = from; v != to;) {
        v = from < to ? std::min(v + step, to) : std::max(v - step, to);
        values.push_back(v);
    }
    return values;
}

// One component on a headless host with an 8 x 6 picture, recording every
// progress event and completion. The parameter chooses worker pacing (true)
// or the foreground loop (false).
class Transition : public ::testing::TestWithParam<bool> {
  protected:
    Transition() {
        screen.SetThreaded(GetParam());
        screen.SetStep(6);
        screen.SetDelay(0);
        Bitmap picture(8, 6, rgb(200, 40, 0));
        screen.Picture().setBitmap(picture);
        screen.OnProgress = [this](TCustomOrvelscreen*) { progress.push_back(screen.Progress()); };
        screen.OnComplete = [this](TCustomOrvelscreen*) { ++completes; };
    }
    ~Transition() override { Drain(); }

    void RunToEnd(bool reverse) {
        progress.clear();
        screen.SetReverse(reverse);
        screen.StartTransition();
        RunUntil([this] { return !screen.Busy(); });
    }

    HeadlessHost host{16, 12};
    TOrvelscreen screen{&host};
    std::vector<int> progress;
    int completes = 0;
};

TEST_P(Transition, ProgressSequencesForwardAndReverse) {
    RunToEnd(false);
    EXPECT_EQ(progress, Steps(0, 100, 6)); // 6, 12, ..., 96, 100
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(screen.SnapshotBitmap(), nullptr);
    EXPECT_EQ(screen.IncomingBitmap(), nullptr);

    // Reverse after forward: the start value 100 is already there, so the
    // first frame comes with the first step.
    RunToEnd(true);
    EXPECT_EQ(progress, Steps(100, 0, 6)); // 94, 88, ..., 4, 0
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(screen.Progress(), 0);
}

TEST_P(Transition, ForwardAfterForwardRedrawsTheSnapshotAndInvalidatesAll) {
    RunToEnd(false);
    host.Update();
    host.InvalidateRect({0, 0, 1, 1});
    host.Update(); // the host now holds no old invalid area
    const Region whole(TRect{0, 0, 8, 6});
    bool wholeInvalidated = false;
    screen.OnProgress = [&](TCustomOrvelscreen*) {
        if (progress.empty())
            wholeInvalidated =
                host.InvalidRegion().united(host.LastPresented()).intersected(whole) == whole;
        progress.push_back(screen.Progress());
    };
    RunToEnd(false);
    std::vector<int> expected{0};
    for (int v : Steps(0, 100, 6))
        expected.push_back(v);
    EXPECT_EQ(progress, expected);
    EXPECT_TRUE(wholeInvalidated);
}

TEST_P(Transition, ForwardAfterReverseStartsWithTheFirstStep) {
    RunToEnd(true);
    EXPECT_EQ(progress.front(), 100); // a new component holds 0, so 100 is drawn
    RunToEnd(false);
    EXPECT_EQ(progress, Steps(0, 100, 6));
}

TEST_P(Transition, StopKeepsThePartialFrameWithoutCompletion) {
    screen.SetStep(1);
    screen.SetDelay(5);
    bool stopped = false;
    std::size_t eventsAtStop = 0;
    screen.OnProgress = [&](TCustomOrvelscreen*) {
        progress.push_back(screen.Progress());
        if (screen.Progress() == 3)
            EventLoop::Main().Post([&] {
                screen.StopTransition();
                stopped = true;
                eventsAtStop = progress.size();
                EXPECT_FALSE(screen.Busy());
            });
    };
    screen.StartTransition();
    RunUntil([&] { return stopped; });
    Drain();
    EXPECT_EQ(progress.size(), eventsAtStop); // the worker had ended
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(screen.Busy());
    EXPECT_FALSE(screen.Stopping());
    EXPECT_GE(screen.Progress(), 3);
    EXPECT_LT(screen.Progress(), 100);
    EXPECT_EQ(screen.ScreenBitmap().width(), 8);
    EXPECT_EQ(screen.SnapshotBitmap(), nullptr);

    screen.StopTransition(); // nothing runs: no effect, no event
    EXPECT_EQ(progress.size(), eventsAtStop);
}

TEST_P(Transition, ManualBeforeStartHoldsTheTransitionForTheCaller) {
    screen.SetManual(true);
    screen.StartTransition();
    EXPECT_TRUE(screen.Busy());
    EXPECT_NE(screen.SnapshotBitmap(), nullptr);
    EXPECT_TRUE(progress.empty()); // 0 was already there: no frame yet
    for (int v : {50, 100, 40})
        screen.SetProgress(v);
    Drain();
    EXPECT_EQ(progress, (std::vector<int>{50, 100, 40}));
    EXPECT_TRUE(screen.Busy()); // reaching 100 does not end a held transition
    EXPECT_EQ(completes, 0);

    progress.clear();
    screen.SetManual(false);
    RunUntil([this] { return !screen.Busy(); });
    EXPECT_EQ(progress, Steps(40, 100, 6));
    EXPECT_EQ(completes, 1);
}

TEST_P(Transition, IdleWritesChangeNothingVisible) {
    screen.SetProgress(50); // not busy: not stored
    EXPECT_EQ(screen.Progress(), 0);
    screen.SetReverse(true);
    screen.SetManual(true); // idle: the start value is set, no frame
    EXPECT_EQ(screen.Progress(), 100);
    EXPECT_TRUE(progress.empty());

    TOrvelscreen empty(&host);
    empty.StartTransition(); // no picture: refused
    EXPECT_FALSE(empty.Busy());
}

INSTANTIATE_TEST_SUITE_P(Pacing, Transition, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Worker" : "Foreground"; });

// What the viewer sees once a reverse transition has ended: what was shown
// before it, or, where the caller asks for it (the slideshow), the new picture.
TEST(TransitionForeground, ReverseEndsOnTheShownPictureOrOnTheNewOne) {
    const TColor kOld = rgb(200, 40, 0), kNew = rgb(0, 90, 250);
    // A few styles of each family: custom, rectangle copies, rounded fronts,
    // combs, ragged edges, wedges, cross-fade, swings, sparkles, dissolve.
    const int styles[] = {0,   1,   29,  57,  58,  85,  60,  99,  65,
                          109, 110, 117, 118, 119, 122, 123, 126, 127};
    for (bool endsOnPicture : {false, true})
        for (int style : styles) {
            HeadlessHost host{8, 6};
            TOrvelscreen screen{&host};
            screen.SetThreaded(false);
            screen.SetStep(10);
            screen.SetDelay(0);
            screen.ReverseEndsOnPicture = endsOnPicture;
            screen.Picture().setBitmap(Bitmap(8, 6, kOld));
            screen.StartTransition();
            host.Update();
            screen.Picture().setBitmap(Bitmap(8, 6, kNew));
            screen.SetStyle(TShowStyle(style));
            screen.SetReverse(true);
            std::vector<int> progress;
            screen.OnProgress = [&](TCustomOrvelscreen*) { progress.push_back(screen.Progress()); };
            screen.StartTransition();
            host.Update();
            // Two rectangle styles keep slivers of the picture at progress 0
            // (29, 57); ending on the picture, nothing of the old one stays.
            if (endsOnPicture || (style != 29 && style != 57)) {
                EXPECT_EQ(host.Surface(), Bitmap(8, 6, endsOnPicture ? kNew : kOld))
                    << "style " << style << ", ends on picture " << endsOnPicture;
            }
            EXPECT_EQ(progress.back(), 0) << "style " << style; // run from 100 down to 0
        }
}

TEST(TransitionForeground, OtherCodeRunsBetweenFramesAndCannotRestart) {
    HeadlessHost host{16, 12};
    TOrvelscreen screen{&host};
    screen.SetThreaded(false);
    screen.SetStep(10);
    screen.SetDelay(1);
    screen.Picture().setBitmap(Bitmap(8, 6));
    int completes = 0;
    bool ranInside = false;
    screen.OnComplete = [&](TCustomOrvelscreen*) { ++completes; };
    EventLoop::Main().Post([&] {
        ranInside = screen.Busy();
        screen.StartTransition(); // refused: a transition runs
    });
    screen.StartTransition(); // returns when the transition has ended
    EXPECT_TRUE(ranInside);
    EXPECT_FALSE(screen.Busy());
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(screen.Progress(), 100);
}

TEST(TransitionWorker, ManualFlippedQuicklyKeepsOneWorker) {
    HeadlessHost host{16, 12};
    TOrvelscreen screen{&host};
    screen.SetStep(1);
    screen.SetDelay(2);
    screen.Picture().setBitmap(Bitmap(8, 6));
    std::vector<int> progress;
    int completes = 0;
    screen.OnProgress = [&](TCustomOrvelscreen*) {
        progress.push_back(screen.Progress());
        if (screen.Progress() == 10 || screen.Progress() == 20)
            EventLoop::Main().Post([&] {
                screen.SetManual(true);
                screen.SetManual(false);
            });
    };
    screen.OnComplete = [&](TCustomOrvelscreen*) { ++completes; };
    screen.StartTransition();
    RunUntil([&] { return completes > 0 && !screen.Busy(); });
    Drain();
    // Two workers would step twice per period and skip or repeat values.
    EXPECT_EQ(progress, Steps(0, 100, 1));
    EXPECT_EQ(completes, 1);
}

// The slideshow starts the next transition from OnComplete: the worker that
// ended is gone by then, and the next one runs to its own end.
TEST(TransitionWorker, CompletionStartsTheNextTransition) {
    HeadlessHost host{16, 12};
    TOrvelscreen screen{&host};
    screen.SetStep(25);
    screen.SetDelay(0);
    screen.Picture().setBitmap(Bitmap(8, 6));
    std::vector<int> progress;
    int completes = 0;
    screen.OnProgress = [&](TCustomOrvelscreen*) { progress.push_back(screen.Progress()); };
    screen.OnComplete = [&](TCustomOrvelscreen*) {
        if (++completes < 3) {
            screen.SetReverse(!screen.Reverse());
            screen.StartTransition();
            EXPECT_TRUE(screen.Busy());
        }
    };
    screen.StartTransition();
    RunUntil([&] { return completes == 3 && !screen.Busy(); });
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100, 75, 50, 25, 0, 25, 50, 75, 100}));
}

// Destroying the component ends its worker without a completion, whether
// the worker is mid-way, at its last frame, or has stopped with its end still
// due (that end must not run on the destroyed component).
TEST(TransitionWorker, DestroyEndsTheWorkerWithoutCompletion) {
    struct Case {
        int step, delay, destroyAt;
        bool afterLastCall; // the worker's last call is served before destroying
    };
    const Case cases[] = {{1, 5, 2, false}, {50, 0, 100, false}, {50, 0, 100, true}};
    for (const Case& c : cases)
        for (int round = 0; round < 10; ++round) {
            HeadlessHost host{16, 12};
            auto screen = std::make_unique<TOrvelscreen>(&host);
            screen->SetStep(c.step);
            screen->SetDelay(c.delay);
            screen->Picture().setBitmap(Bitmap(8, 6));
            int completes = 0;
            bool destroyed = false;
            screen->OnComplete = [&](TCustomOrvelscreen*) { ++completes; };
            screen->OnProgress = [&](TCustomOrvelscreen* sender) {
                if (sender->Progress() != c.destroyAt) return;
                EventLoop::Main().Post([&] {
                    if (c.afterLastCall) {
                        // Served alone, the last call leaves the end due.
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                        EventLoop::Main().WaitServing([] { return true; });
                    }
                    screen.reset();
                    destroyed = true;
                });
            };
            screen->StartTransition();
            RunUntil([&] { return destroyed; });
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            Drain();
            EXPECT_EQ(completes, 0) << "destroyed at " << c.destroyAt << ", round " << round;
        }
}

} // namespace
} // namespace orvel
