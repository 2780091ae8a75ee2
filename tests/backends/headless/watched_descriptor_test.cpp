// A descriptor the loop watches wakes a display's wait and is served on the
// main thread, with no timer to poll it; one no longer watched is left alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "headless/headless_platform.h"
#include "ui/timer.h"

namespace orvel {
namespace {

TEST(WatchedDescriptor, WakesTheWaitAndIsServedOnTheMainThread) {
    EventLoop loop;
    HeadlessPlatform platform({64, 64});
    const auto display = platform.OpenDisplay(loop);
    ASSERT_TRUE(display);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    int calls = 0;
    bool onMain = false;
    const int watch = loop.WatchDescriptor(ends[0], [&] {
        char byte;
        ASSERT_EQ(read(ends[0], &byte, 1), 1);
        ++calls;
        onMain = loop.IsMainThread();
        loop.Quit();
    });
    // Only a guard timer, far off, would end the loop's sleep otherwise.
    TTimer guard(loop);
    guard.SetInterval(3000);
    guard.OnTimer = [&] { loop.Quit(); };
    guard.SetEnabled(true);
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(write(ends[1], "x", 1), 1);
    });
    loop.Run();
    const auto waited = std::chrono::steady_clock::now() - start;
    writer.join();
    guard.SetEnabled(false);
    EXPECT_EQ(calls, 1);
    EXPECT_LT(waited, std::chrono::milliseconds(1500)) << "served when written, not at the timer";
    EXPECT_TRUE(onMain);

    loop.UnwatchDescriptor(watch);
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    loop.ProcessMessages();
    EXPECT_EQ(calls, 1) << "no call once unwatched";
    close(ends[0]);
    close(ends[1]);
}

} // namespace
} // namespace orvel
