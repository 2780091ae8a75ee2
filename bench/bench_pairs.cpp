// Preparing two portraits side by side for a 1920x1080 control, as the
// look-ahead worker does (each decoded and fitted into its half, then the
// halves' rows copied into one picture of the control's size), against
// preparing one of them alone for the whole control, in the same run. The
// pair must take at most 2.2 times the lone picture: two decodes of pictures
// the same size, and a composing that costs little beside them. Arguments:
// the FillMode of both preparations, with StetchImage on as in bench_fill:
// without it a lone portrait cropped to a landscape screen is cut without
// being scaled at all, while each half of a pair is scaled to its cell, and
// the two would not be the same work.
// The portraits are those of portrait_photos.h; the label says which.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frame_stage.h"
#include "imaging/portrait_pair.h"
#include "imaging/prepare_picture.h"
#include "median_ratio.h"
#include "portrait_photos.h"

namespace {

using namespace orvel;
using orvel::bench::ThreadSeconds;

constexpr int kClientW = 1920; // the width of ScreenRequest's screen
constexpr double kMostPairPerPicture = 2.2;

void BM_PairAgainstOnePicture(benchmark::State& state) {
    const bench::Portraits& portraits = bench::PortraitPhotos();
    const std::vector<std::string>& files = portraits.files;
    const int fill = int(state.range(0));
    state.SetLabel(std::string(portraits.real ? "photographs" : "synthetic") + ", " +
                   std::to_string(files.size()) + " portraits 1000x1600, FillMode " +
                   std::to_string(fill));
    std::vector<double> one, pair;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& first = files[next % files.size()];
        const std::string& second = files[(next + 1) % files.size()];
        ++next;
        const double t0 = ThreadSeconds();
        PreparedPicture alone = PreparePicture(bench::ScreenRequest(first, fill));
        const double t1 = ThreadSeconds();
        PreparedPair both = PreparePair(bench::ScreenRequest(first, fill), second);
        const double t2 = ThreadSeconds();
        if (!alone.graphic || !both.picture.graphic || both.picture.graphic->width() != kClientW)
            std::abort(); // both must have worked, the pair covering the control
        one.push_back(t1 - t0);
        pair.push_back(t2 - t1);
    }
    bench::ReportMedianRatio(state, "one", one, "pair", pair, kMostPairPerPicture);
}
BENCHMARK(BM_PairAgainstOnePicture)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace

BENCHMARK_MAIN();
