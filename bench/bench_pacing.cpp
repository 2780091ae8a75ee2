// Frame pacing of a worker-paced transition: Step 1, Delay 30 ms, a 1920 x 1080
// picture on a headless host. Reports the mean and the 95th percentile of the
// interval between frame starts as ratios to Delay (the baseline).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

#include "transitions/orvelscreen.h"
#include "ui/control.h"
#include "ui/event_loop.h"

namespace orvel {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kDelayMs = 30;

Bitmap Picture() {
    Bitmap b(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = b.row(y);
        for (int x = 0; x < kWidth * Bitmap::kBytesPerPixel; ++x)
            row[x] = std::uint8_t(x * 7 + y * 3);
    }
    return b;
}

void BM_FramePacing(benchmark::State& state) {
    EventLoop& loop = EventLoop::Main();
    loop.BindToCurrentThread();
    HeadlessHost host(kWidth, kHeight);
    TOrvelscreen screen(&host);
    screen.SetAutoSize(false);
    screen.SetAlign(TAlign::alClient);
    screen.SetStyle(static_cast<TShowStyle>(state.range(0)));
    screen.SetStep(1);
    screen.SetDelay(kDelayMs);
    screen.Picture().setBitmap(Picture());

    using Clock = std::chrono::steady_clock;
    std::vector<double> intervals;
    Clock::time_point last;
    bool counting = false;
    screen.OnBeforeNewFrame = [&](TCustomOrvelscreen*, Bitmap&, Bitmap&) {
        const Clock::time_point now = Clock::now();
        if (counting)
            intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        counting = true;
    };
    screen.OnComplete = [&](TCustomOrvelscreen*) { loop.Quit(); };

    for (auto _ : state) {
        screen.StartTransition();
        counting = false; // the start frame drawn by the preparation is not paced
        loop.Run();
    }
    loop.ProcessMessages(); // releases the ended worker

    std::sort(intervals.begin(), intervals.end());
    const double mean = std::accumulate(intervals.begin(), intervals.end(), 0.0) / intervals.size();
    const double p95 = intervals[std::min(intervals.size() - 1, intervals.size() * 95 / 100)];
    state.counters["frames"] = double(intervals.size());
    state.counters["mean_ratio"] = mean / kDelayMs;
    state.counters["p95_ratio"] = p95 / kDelayMs;
}

// A rectangle wipe (cheap frames) and a cross-fade (every pixel every frame).
BENCHMARK(BM_FramePacing)
    ->Arg(1)
    ->Arg(118)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace orvel

BENCHMARK_MAIN();
