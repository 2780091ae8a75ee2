// Cost of one frame of every transition style, as a ratio to one full-frame
// copy of the same bitmap (the snapshot copy every frame begins with),
// measured in the same run at 1920x1080 and 3840x2160.
//
// Targets: 3x for the rectangle and region styles, 4x for the cross-fade
// (118), 15x for the swing-ins (119-122). The run ends with the slowest five
// styles and every style over its target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/random.h"
#include "platform/raster.h"
#include "transitions/frame_stage.h"

namespace {

using orvel::Bitmap;
using orvel::TFrameStage;

// CPU time of this thread: the machine's other work does not count against a
// frame or the copy it is compared with.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct FrameSize {
    int w, h;
};
constexpr FrameSize kSizes[] = {{1920, 1080}, {3840, 2160}};
constexpr int kProgress[] = {37, 73};

Bitmap Gradient(int w, int h, int seed) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = b.row(y);
        for (int x = 0; x < 3 * w; ++x)
            row[x] = std::uint8_t(x * seed + y * 3);
    }
    return b;
}

// One staged transition per size, shared by all its benchmarks.
TFrameStage& StageOf(const FrameSize& size) {
    static std::map<int, std::unique_ptr<TFrameStage>> stages;
    auto& stage = stages[size.w];
    if (!stage) {
        stage = std::make_unique<TFrameStage>();
        stage->Stage(Gradient(size.w, size.h, 7), Gradient(size.w, size.h, 13));
        stage->HoldRepaint(true);
    }
    return *stage;
}

void Copy(benchmark::State& state, FrameSize size) {
    TFrameStage& stage = StageOf(size);
    Bitmap& screen = const_cast<Bitmap&>(stage.ScreenBitmap());
    for (auto _ : state) {
        orvel::draw(screen, 0, 0, *stage.SnapshotBitmap());
        benchmark::ClobberMemory();
    }
    state.counters["ratio"] = 1.0;
}

double Median(std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Each iteration times one copy of the snapshot into the frame and then one
// frame, so both meet the same caches and the same machine; the ratio is of
// their medians.
void Frame(benchmark::State& state, FrameSize size, int style, int p) {
    TFrameStage& stage = StageOf(size);
    stage.SetStyle(orvel::TShowStyle(style));
    Bitmap& screen = const_cast<Bitmap&>(stage.ScreenBitmap());
    std::vector<double> copies, frames;
    for (auto _ : state) {
        orvel::SetRandSeed(1);
        const double t0 = ThreadSeconds();
        orvel::draw(screen, 0, 0, *stage.SnapshotBitmap());
        const double t1 = ThreadSeconds();
        stage.DrawAt(p);
        frames.push_back(ThreadSeconds() - t1);
        copies.push_back(t1 - t0);
        benchmark::ClobberMemory();
    }
    state.counters["ratio"] = Median(frames) / Median(copies);
}

double TargetOf(int style) {
    if (style == 118) return 4;
    if (style >= 119 && style <= 122) return 15;
    return 3;
}

// Collects each frame's ratio for the closing summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    struct Result {
        std::string name;
        int style;
        double ratio;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            int style = -1;
            if (std::sscanf(name.c_str(), "frame/%*dx%*d/style:%d", &style) != 1) continue;
            const auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end()) results.push_back({name, style, ratio->second.value});
        }
    }
    std::vector<Result> results;
};

} // namespace

int main(int argc, char** argv) {
    for (const FrameSize& size : kSizes) {
        const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h);
        benchmark::RegisterBenchmark(("copy/" + tag).c_str(), Copy, size)
            ->MinTime(0.05)
            ->Unit(benchmark::kMillisecond);
        for (int style = 0; style < 128; ++style)
            for (int p : kProgress)
                benchmark::RegisterBenchmark(
                    ("frame/" + tag + "/style:" + std::to_string(style) + "/p:" + std::to_string(p))
                        .c_str(),
                    Frame, size, style, p)
                    ->MinTime(0.05)
                    ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto results = reporter.results;
    std::sort(results.begin(), results.end(),
              [](const auto& a, const auto& b) { return a.ratio > b.ratio; });
    std::printf("\nslowest frames (ratio to one full-frame copy):\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(5, results.size()); ++i)
        std::printf("  %-40s %6.2f\n", results[i].name.c_str(), results[i].ratio);
    int over = 0;
    for (const auto& r : results)
        if (r.ratio > TargetOf(r.style)) {
            if (over++ == 0) std::printf("over target:\n");
            std::printf("  %-40s %6.2f > %.0f\n", r.name.c_str(), r.ratio, TargetOf(r.style));
        }
    if (over == 0 && !results.empty()) std::printf("every frame within its target\n");
    benchmark::Shutdown();
    return 0;
}
