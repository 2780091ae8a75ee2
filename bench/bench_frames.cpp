// Cost of one frame of every transition style, as a ratio to one full-frame
// copy of the same bitmap (the snapshot copy every frame begins with),
// measured in the same run at 1920x1080 and 3840x2160. A frame's time is its
// own: the copy it is compared with is timed apart, in the same iteration.
//
// Targets: 3x for the rectangle and region styles, 4x for the cross-fade
// (118), 15x for the swing-ins (119-122). The run ends with the slowest five
// frames and every frame over its target, with their milliseconds; it goes to
// standard error when the display is JSON or CSV, so standard output stays
// one document.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "frame_stage.h"
#include "gfx/raster.h"
#include "median_ratio.h"
#include "transitions/frame_renderer.h"
#include "transitions/style_table.h"

namespace {

using orvel::Bitmap;

using orvel::bench::FrameSize;
using orvel::bench::Gradient;
using orvel::bench::Median;
using orvel::bench::ThreadSeconds;
constexpr const FrameSize (&kSizes)[2] = orvel::bench::kFrameSizes;
constexpr int kProgress[] = {37, 73};

// The two pictures of a transition and its frame, one set per size, shared
// by all the benchmarks of that size.
struct Stage {
    Bitmap snapshot, picture, screen;
};
Stage& StageOf(const FrameSize& size) {
    static std::map<int, std::unique_ptr<Stage>> stages;
    auto& stage = stages[size.w];
    if (!stage) {
        Bitmap snapshot = Gradient(size.w, size.h, 7);
        Bitmap screen = snapshot;
        stage = std::make_unique<Stage>(
            Stage{std::move(snapshot), Gradient(size.w, size.h, 13), std::move(screen)});
    }
    return *stage;
}

void Copy(benchmark::State& state, FrameSize size) {
    Stage& stage = StageOf(size);
    for (auto _ : state) {
        orvel::draw(stage.screen, 0, 0, stage.snapshot);
        benchmark::ClobberMemory();
    }
    state.counters["ratio"] = 1.0;
}

// Each iteration times one copy of the snapshot into the frame and then one
// frame, so both meet the same caches and the same machine; the ratio is of
// their medians. The iteration's time is the frame's alone.
void Frame(benchmark::State& state, FrameSize size, int style, int p) {
    Stage& stage = StageOf(size);
    orvel::FrameJob job(stage.screen, stage.snapshot, stage.picture);
    job.style = style;
    job.progress = p;
    std::vector<double> copies, frames;
    for (auto _ : state) {
        orvel::SetRandSeed(1);
        const double t0 = ThreadSeconds();
        orvel::draw(stage.screen, 0, 0, stage.snapshot);
        const double t1 = ThreadSeconds();
        orvel::RenderFrame(job);
        const double t2 = ThreadSeconds();
        benchmark::ClobberMemory();
        frames.push_back(t2 - t1);
        copies.push_back(t1 - t0);
        state.SetIterationTime(t2 - t1);
    }
    const double frame = Median(frames);
    state.counters["ratio"] = frame / Median(copies);
    state.counters["frame_ms"] = 1e3 * frame;
}

double TargetOf(int style) {
    if (style == 118) return 4;
    if (style >= 119 && style <= 122) return 15;
    return 3;
}

// Shows every run as the display the flags ask for would, and keeps each
// frame's ratio for the closing summary; aggregate rows of repetitions are
// not frames.
class SummaryReporter : public benchmark::BenchmarkReporter {
  public:
    struct Result {
        std::string name;
        int style;
        double ratio, ms;
    };
    explicit SummaryReporter(benchmark::BenchmarkReporter* display) : display_(display) {}

    bool Console() const {
        return dynamic_cast<benchmark::ConsoleReporter*>(display_.get()) != nullptr;
    }
    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        display_->ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string name = run.benchmark_name();
            int style = -1;
            if (std::sscanf(name.c_str(), "frame/%*dx%*d/style:%d", &style) != 1) continue;
            const auto ratio = run.counters.find("ratio"), ms = run.counters.find("frame_ms");
            if (ratio != run.counters.end() && ms != run.counters.end())
                results.push_back({name, style, ratio->second.value, ms->second.value});
        }
    }
    void Finalize() override { display_->Finalize(); }

    std::vector<Result> results;

  private:
    std::unique_ptr<benchmark::BenchmarkReporter> display_;
};

} // namespace

int main(int argc, char** argv) {
    for (const FrameSize& size : kSizes) {
        const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h);
        // A 4K frame takes four times as long: it gets four times the time, so
        // every cell gathers a few dozen frames at least.
        const double minTime = size.w > 1920 ? 0.2 : 0.05;
        benchmark::RegisterBenchmark(("copy/" + tag).c_str(), Copy, size)
            ->MinTime(minTime)
            ->Unit(benchmark::kMillisecond);
        for (int style = 0; style < orvel::kStyleCount; ++style)
            for (int p : kProgress)
                benchmark::RegisterBenchmark(
                    ("frame/" + tag + "/style:" + std::to_string(style) + "/p:" + std::to_string(p))
                        .c_str(),
                    Frame, size, style, p)
                    ->MinTime(minTime)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::FILE* out = reporter.Console() ? stdout : stderr;
    auto results = reporter.results;
    std::sort(results.begin(), results.end(),
              [](const auto& a, const auto& b) { return a.ratio > b.ratio; });
    std::fprintf(out, "\nslowest frames (ratio to one full-frame copy, frame's own ms):\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(5, results.size()); ++i)
        std::fprintf(out, "  %-40s %6.2f %8.3f ms\n", results[i].name.c_str(), results[i].ratio,
                     results[i].ms);
    int over = 0;
    for (const auto& r : results)
        if (r.ratio > TargetOf(r.style)) {
            if (over++ == 0) std::fprintf(out, "over target:\n");
            std::fprintf(out, "  %-40s %6.2f > %.0f %8.3f ms\n", r.name.c_str(), r.ratio,
                         TargetOf(r.style), r.ms);
        }
    if (over == 0 && !results.empty()) std::fprintf(out, "every frame within its target\n");
    benchmark::Shutdown();
    return 0;
}
