// Our frames against the nearest outside peer: FFmpeg's xfade filter, on the
// kinds of transition both have, between the same two pictures at 1920x1080
// and 3840x2160.
//
// Each cell times both in the same iteration, one after the other:
// - ours: RenderFrame over the transition's frames, this thread's CPU time;
// - xfade: an ffmpeg run, single-threaded, that cross-fades the two pictures
//   over the same number of frames, less an identical run without xfade (the
//   same inputs, passed through and discarded), from the child's CPU time.
// The speed-up is xfade's net time per frame over ours, by the medians of the
// iterations. Target: no pair below 6 at either size. The run ends with every
// pair's speed-up and their geometric mean per size.
//
// Needs Debian's ffmpeg on the PATH; without it every cell is skipped.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/random.h"
#include "frame_stage.h"
#include "median_ratio.h"
#include "transitions/frame_renderer.h"

extern char** environ;

namespace {

using orvel::Bitmap;
using orvel::bench::FrameSize;

// Frames per transition, on both sides: one second at 25 frames a second.
constexpr int kFrames = 25;
constexpr double kTarget = 6;

struct Pair {
    int style;
    const char* xfade;
};
constexpr Pair kPairs[] = {{6, "wipeleft"}, {3, "slideleft"},   {10, "squeezev"}, {27, "squeezeh"},
                           {118, "fade"},   {84, "circleopen"}, {127, "dissolve"}};

// The two pictures, ours and as ffmpeg reads them (planar G, B, R files).
struct Stage {
    Bitmap snapshot, picture, screen;
    std::string snapshotFile, pictureFile;
};

std::string ScratchFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvel-xfade-XXXXXX";
        return mkdtemp(pattern.data()) ? pattern : std::string();
    }();
    return folder;
}

void WritePlanar(const Bitmap& b, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> plane(std::size_t(b.width()));
    for (const int channel : {1, 0, 2}) // green, blue, red out of blue-green-red
        for (int y = 0; y < b.height(); ++y) {
            const std::uint8_t* row = b.row(y);
            for (int x = 0; x < b.width(); ++x)
                plane[std::size_t(x)] = char(row[3 * x + channel]);
            out.write(plane.data(), std::streamsize(plane.size()));
        }
}

Stage& StageOf(const FrameSize& size) {
    static std::map<int, std::unique_ptr<Stage>> stages;
    auto& stage = stages[size.w];
    if (!stage) {
        using orvel::bench::Gradient;
        stage = std::make_unique<Stage>(Stage{Gradient(size.w, size.h, 7),
                                              Gradient(size.w, size.h, 13),
                                              Gradient(size.w, size.h, 7),
                                              {},
                                              {}});
        const std::string tag = ScratchFolder() + "/" + std::to_string(size.w);
        stage->snapshotFile = tag + "-a.gbrp";
        stage->pictureFile = tag + "-b.gbrp";
        WritePlanar(stage->snapshot, stage->snapshotFile);
        WritePlanar(stage->picture, stage->pictureFile);
    }
    return *stage;
}

// CPU seconds (user and system) of one ffmpeg run, or a negative number when
// it could not run or failed.
double FfmpegSeconds(const Stage& stage, const FrameSize& size, const std::string& graph) {
    const std::string dims = std::to_string(size.w) + "x" + std::to_string(size.h);
    std::vector<std::string> args = {"ffmpeg",   "-hide_banner",
                                     "-nostdin", "-loglevel",
                                     "error",    "-threads",
                                     "1",        "-filter_threads",
                                     "1",        "-filter_complex_threads",
                                     "1"};
    for (const std::string* input : {&stage.snapshotFile, &stage.pictureFile})
        args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "gbrp", "-s", dims, "-framerate",
                                 "25", "-i", *input});
    // Each picture is read once and repeated by reference, so the inputs cost
    // next to nothing and the same in both runs.
    const std::string frames = std::to_string(kFrames);
    const std::string repeat = "loop=loop=-1:size=1,trim=end_frame=" + frames;
    args.insert(args.end(),
                {"-filter_complex", "[0]" + repeat + "[a];[1]" + repeat + "[b];" + graph, "-map",
                 "[out]", "-f", "null", "-"});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    auto secondsOf = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
    return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

// Our time per frame over the transition's frames, progress 0 to 100.
double OurFrameSeconds(Stage& stage, int style) {
    orvel::FrameJob job(stage.screen, stage.snapshot, stage.picture);
    job.style = style;
    orvel::SetRandSeed(1);
    double total = 0;
    for (int i = 0; i < kFrames; ++i) {
        job.progress = 100 * i / (kFrames - 1);
        const double t0 = orvel::bench::ThreadSeconds();
        orvel::RenderFrame(job);
        total += orvel::bench::ThreadSeconds() - t0;
        benchmark::ClobberMemory();
    }
    return total / kFrames;
}

struct Result {
    int width;
    Pair pair;
    double speedup;
};
std::vector<Result> results;

void Versus(benchmark::State& state, FrameSize size, Pair pair) {
    if (ScratchFolder().empty()) return state.SkipWithError("no scratch folder");
    Stage& stage = StageOf(size);
    const std::string fade = "[a][b]xfade=transition=" + std::string(pair.xfade) +
                             ":duration=" + std::to_string(kFrames / 25.0) + ":offset=0[out]";
    const std::string without = "[a]null[out];[b]nullsink";
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const double frame = OurFrameSeconds(stage, pair.style);
        const double with = FfmpegSeconds(stage, size, fade);
        const double base = FfmpegSeconds(stage, size, without);
        if (with < 0 || base < 0)
            return state.SkipWithError("ffmpeg with xfade did not run (install Debian's ffmpeg)");
        ours.push_back(frame);
        theirs.push_back(std::max(0.0, with - base) / kFrames);
        state.SetIterationTime(frame);
    }
    orvel::bench::ReportMedianRatio(state, "ours", ours, "xfade", theirs, kTarget);
    state.counters["speedup"] = state.counters["ratio"];
    state.counters.erase("ratio");
    results.push_back({size.w, pair, state.counters["speedup"].value});
}

} // namespace

int main(int argc, char** argv) {
    for (const FrameSize& size : orvel::bench::kFrameSizes)
        for (const Pair& pair : kPairs) {
            const std::string name = "xfade/" + std::to_string(size.w) + "x" +
                                     std::to_string(size.h) +
                                     "/style:" + std::to_string(pair.style) + "/" + pair.xfade;
            benchmark::RegisterBenchmark(name.c_str(), Versus, size, pair)
                ->Iterations(5)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();

    std::map<int, std::vector<const Result*>> bySize;
    for (const Result& r : results)
        bySize[r.width].push_back(&r);
    for (const auto& [width, cells] : bySize) {
        double logSum = 0, least = 1e9;
        std::fprintf(stderr, "\nspeed-up over xfade at width %d (target: none below %.0f):\n",
                     width, kTarget);
        for (const Result* r : cells) {
            std::fprintf(stderr, "  style %3d vs %-10s %6.1f\n", r->pair.style, r->pair.xfade,
                         r->speedup);
            logSum += std::log(r->speedup);
            least = std::min(least, r->speedup);
        }
        std::fprintf(stderr, "  geometric mean %.1f, least %.1f\n",
                     std::exp(logSum / double(cells.size())), least);
    }
    benchmark::Shutdown();
    std::error_code ignored;
    if (!ScratchFolder().empty()) std::filesystem::remove_all(ScratchFolder(), ignored);
    return 0;
}
