// Filling the screen round a picture, as ratios to baselines in the same run:
//  - preparing a portrait photograph for a 1920x1080 control as the
//    look-ahead worker does (decode, fit, fill) with FillMode 2 (the picture
//    on a blurred, darkened copy of itself) and FillMode 1 (cropped to fill),
//    against the same preparation with FillMode 0;
//  - the blurred backdrop alone against copying one 1920x1080 frame.
// Both are reported without a target: the fill runs on the look-ahead worker
// while the picture before is shown, and what these say is how much it adds.
// The portraits are the middles of the 2560x1600 photographs of
// plasma-workspace-wallpapers (1000x1600, cut once per run), synthetic
// portraits without the package; the label says which.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frame_stage.h"
#include "gfx/raster.h"
#include "imaging/fill_screen.h"
#include "imaging/picture_formats.h"
#include "imaging/prepare_picture.h"
#include "portrait_photos.h"

namespace {

using namespace orvel;
using orvel::bench::ThreadSeconds;

constexpr int kClientW = 1920, kClientH = 1080;
using bench::PortraitPhotos;
using bench::Portraits;

// Argument: the FillMode timed against FillMode 0.
void BM_FillAgainstFit(benchmark::State& state) {
    const Portraits& portraits = PortraitPhotos();
    const int fill = int(state.range(0));
    state.SetLabel(std::string(portraits.real ? "photographs" : "synthetic") + ", " +
                   std::to_string(portraits.files.size()) + " portraits 1000x1600");
    double base = 0, ours = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& path = portraits.files[next++ % portraits.files.size()];
        const double t0 = ThreadSeconds();
        PreparedPicture fitted = PreparePicture(bench::ScreenRequest(path, 0));
        const double t1 = ThreadSeconds();
        PreparedPicture filled = PreparePicture(bench::ScreenRequest(path, fill));
        const double t2 = ThreadSeconds();
        if (!fitted.graphic || !filled.graphic || filled.graphic->width() != kClientW)
            std::abort(); // both loads must have worked, the fill covering the control
        base += t1 - t0;
        ours += t2 - t1;
    }
    state.counters["fit_ms"] = 1e3 * base / double(state.iterations());
    state.counters["fill_ms"] = 1e3 * ours / double(state.iterations());
    state.counters["ratio"] = ours / base;
}
BENCHMARK(BM_FillAgainstFit)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(40);

// The blurred backdrop alone, round a fitted portrait, against copying one
// 1920x1080 frame: what the fill costs beyond the fit, in frame copies.
void BM_BackdropAgainstFrameCopy(benchmark::State& state) {
    PreparedPicture fitted =
        PreparePicture(bench::ScreenRequest(PortraitPhotos().files.front(), 0));
    auto* plain = dynamic_cast<BitmapGraphic*>(fitted.graphic.get());
    if (!plain) std::abort();
    const Bitmap& picture = plain->bitmap();
    const Bitmap frame(kClientW, kClientH, rgb(10, 20, 30));
    Bitmap copy(kClientW, kClientH);
    double base = 0, ours = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        draw(copy, 0, 0, frame);
        benchmark::DoNotOptimize(copy.data());
        const double t1 = ThreadSeconds();
        TRect area;
        Bitmap filled = OnBlurredBackdrop(picture, {kClientW, kClientH}, area);
        benchmark::DoNotOptimize(filled.data());
        const double t2 = ThreadSeconds();
        base += t1 - t0;
        ours += t2 - t1;
    }
    state.counters["copy_ms"] = 1e3 * base / double(state.iterations());
    state.counters["backdrop_ms"] = 1e3 * ours / double(state.iterations());
    state.counters["ratio"] = ours / base;
}
BENCHMARK(BM_BackdropAgainstFrameCopy)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

BENCHMARK_MAIN();
