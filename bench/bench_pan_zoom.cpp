// One frame of the drift between transitions at 1920 x 1080 against a copy
// of the whole frame, measured in the same run (medians of both).
//
// BM_PanZoomFrame/U: the bilinear zoom alone, with processor unit U (0 the
// scalar path, 1 SSSE3, 2 AVX2, 3 AVX-512). Target: ratio at most 4 with the
// widest unit the processor has.
// BM_DriftStep: the component's whole drift step on a host without a screen,
// the frame drawn and then painted into the host's surface (the paint every
// frame of the show pays); reported beside it against the same figure.
// BM_DriftStepCaptioned: the same with an outlined caption laid over each frame.

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "../tests/support/picture_files.h"
#include "gfx/raster.h"
#include "imaging/prepare_picture.h"
#include "median_ratio.h"
#include "transitions/orvelscreen.h"
#include "transitions/pan_zoom.h"
#include "ui/control.h"
#include "ui/event_loop.h"

namespace orvel {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kTarget = 4;

// CPU time of this thread, so other work on the machine does not count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

template <class F> double Seconds(F&& f) {
    const double start = ThreadSeconds();
    f();
    return ThreadSeconds() - start;
}

// The drift's part of the frame at sample i of a sweep through it.
ZoomWindow SweepWindow(int i) {
    return DriftWindow(kWidth, kHeight, (i % 100) / 99.0, 0.6, -0.8);
}

void BM_PanZoomFrame(benchmark::State& state) {
    const ProcessorUnit unit = kZoomUnits.units[std::size_t(state.range(0))];
    if (!Runs(unit)) {
        state.SkipWithError("the processor lacks this unit");
        return;
    }
    const Bitmap source = test::gradient(kWidth, kHeight);
    Bitmap frame(kWidth, kHeight);
    std::vector<double> copies, zooms;
    int i = 0;
    for (auto _ : state) {
        copies.push_back(Seconds([&] { draw(frame, 0, 0, source); }));
        benchmark::DoNotOptimize(frame.data());
        zooms.push_back(Seconds([&] { ZoomBilinear(source, SweepWindow(i++), frame, unit); }));
        benchmark::DoNotOptimize(frame.data());
    }
    bench::ReportMedianRatio(state, "copy", copies, "pan_zoom", zooms, kTarget);
}
BENCHMARK(BM_PanZoomFrame)
    ->DenseRange(0, int(kZoomUnits.units.size()) - 1)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// Reaches the drift's step, which its timer calls.
class DriftingScreen : public TOrvelscreen {
  public:
    using TOrvelscreen::TOrvelscreen;
    void Step() { Drift().Step(); }
};

// The drift steps of a picture, with or without an outlined caption along
// its bottom.
void DriftSteps(benchmark::State& state, bool captioned) {
    EventLoop& loop = EventLoop::Main();
    loop.BindToCurrentThread();
    std::uint32_t now = 0;
    loop.SetClock([&] { return now; });
    HeadlessHost host(kWidth, kHeight);
    DriftingScreen screen(&host);
    screen.SetAutoSize(false);
    screen.SetAlign(TAlign::alClient);
    screen.SetThreaded(false);
    screen.SetStep(100);
    screen.PanZoom = true;
    screen.PanZoomMs = 5000; // the 100 steps below sweep most of it
    const Bitmap source = test::gradient(kWidth, kHeight);
    if (captioned) {
        // Composed as a load composes it, the caption drawn in.
        screen.CaptionText = "Summer holidays by the lake, 17 August 2021";
        screen.CaptionPosition = TCaptionPosition::ScreenBottom;
        screen.CaptionFont.Size = 28;
        screen.CaptionOutline = true;
        PreparedPicture prepared;
        prepared.graphic = std::make_unique<BitmapGraphic>(source);
        screen.TakePreparedPicture(std::move(prepared));
    } else {
        screen.Picture().setBitmap(source);
    }
    screen.StartTransition();
    Bitmap frame(kWidth, kHeight);
    std::vector<double> copies, steps;
    for (auto _ : state) {
        copies.push_back(Seconds([&] { draw(frame, 0, 0, source); }));
        benchmark::DoNotOptimize(frame.data());
        now += 40;
        steps.push_back(Seconds([&] { screen.Step(); }));
    }
    loop.SetClock(nullptr);
    bench::ReportMedianRatio(state, "copy", copies, "drift_step", steps, kTarget);
}
void BM_DriftStep(benchmark::State& state) {
    DriftSteps(state, false);
}
BENCHMARK(BM_DriftStep)->Iterations(100)->Unit(benchmark::kMillisecond);

// The caption stands still over the drift: laid over each frame after the zoom.
void BM_DriftStepCaptioned(benchmark::State& state) {
    DriftSteps(state, true);
}
BENCHMARK(BM_DriftStepCaptioned)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvel

BENCHMARK_MAIN();
