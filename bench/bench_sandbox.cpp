// What decoding in the confined helper costs, each against a baseline of the
// same run: the time of a large photograph through the helper against the
// same in this process, the saver's peak memory over a show of 40-megapixel
// pictures against one of 2-megapixel pictures, and the time from a file
// that once froze the show to the next good picture.

#include "bench_photos.h"
#include "median_ratio.h"

#include "imaging/picture_helpers.h"
#include "os/paths.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <deque>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace orvel;

constexpr int kScreenW = 1920, kScreenH = 1080;

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

PictureRequest OnScreen(const std::string& path) {
    PictureRequest request;
    request.fileName = path;
    request.width = kScreenW;
    request.height = kScreenH;
    request.fit = true;
    return request;
}

void ExpectShown(const PreparedPicture& prepared) {
    if (prepared.error != LoadError::None || !prepared.graphic) std::abort();
}

// A 24 MP JPEG decoded and fitted to the screen, through the helper against
// in this process.
void BM_HelperAgainstInProcess(benchmark::State& state) {
    std::string path = bench::LargePhotograph();
    const bool real = !path.empty();
    if (!real) path = bench::SyntheticJpeg(6528, 3672);
    state.SetLabel(bench::PhotoLabel(path, real) + ", 6528x3672 fitted to 1920x1080");
    PictureHelpers helpers(PictureHelperProgram());
    ExpectShown(helpers.Prepare(OnScreen(path))); // the helper started, as in a running show
    std::vector<double> inProcess, helper;
    for (auto _ : state) {
        const double t0 = WallSeconds();
        ExpectShown(PreparePicture(OnScreen(path)));
        const double t1 = WallSeconds();
        ExpectShown(helpers.Prepare(OnScreen(path)));
        const double t2 = WallSeconds();
        inProcess.push_back(t1 - t0);
        helper.push_back(t2 - t1);
    }
    bench::ReportMedianRatio(state, "in_process", inProcess, "helper", helper, 1.10);
}
BENCHMARK(BM_HelperAgainstInProcess)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// A photograph's metadata (date, place, description) read through the
// helper against in this process: what a caption or a date order pays for
// parsing strangers' metadata where a fault cannot reach the show.
void BM_FactsInHelperAgainstInProcess(benchmark::State& state) {
    std::string path = bench::LargePhotograph();
    const bool real = !path.empty();
    if (!real) path = bench::SyntheticJpeg(6528, 3672);
    state.SetLabel(bench::PhotoLabel(path, real) + ", 20 reads a round");
    PictureHelpers helpers(PictureHelperProgram());
    helpers.ReadFacts(path); // the helper started, as in a running show
    std::vector<double> inProcess, helper;
    for (auto _ : state) {
        const double t0 = WallSeconds();
        for (int i = 0; i < 20; ++i)
            benchmark::DoNotOptimize(readPictureFacts(path));
        const double t1 = WallSeconds();
        for (int i = 0; i < 20; ++i)
            benchmark::DoNotOptimize(helpers.ReadFacts(path));
        const double t2 = WallSeconds();
        inProcess.push_back(t1 - t0);
        helper.push_back(t2 - t1);
    }
    bench::ReportMedianRatio(state, "in_process", inProcess, "helper", helper, 3.0);
}
BENCHMARK(BM_FactsInHelperAgainstInProcess)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peak resident memory, in MiB, of a process that shows `files` twice
// over as the show does: the picture on screen and the next one prepared.
// Measured in a process of its own, so that each show's peak is its own.
double ShowPeakMiB(const std::vector<std::string>& files, bool helpers) {
    int pipe[2];
    if (::pipe(pipe) != 0) std::abort();
    const pid_t child = ::fork();
    if (child == 0) {
        PictureHelpers installed(PictureHelperProgram());
        if (helpers) InstallPictureHelpers(&installed);
        std::deque<PreparedPicture> kept;
        for (int round = 0; round < 2; ++round)
            for (const std::string& file : files) {
                kept.push_back(PreparePicture(OnScreen(file)));
                ExpectShown(kept.back());
                if (kept.size() > 2) kept.pop_front();
            }
        InstallPictureHelpers(nullptr);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const double mib = double(usage.ru_maxrss) / 1024;
        (void)!::write(pipe[1], &mib, sizeof mib);
        ::_exit(0);
    }
    ::close(pipe[1]);
    double mib = 0;
    if (::read(pipe[0], &mib, sizeof mib) != sizeof mib) std::abort();
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return mib;
}

std::vector<std::string> SyntheticShow(int w, int h) {
    return {bench::SyntheticJpeg(w, h, 0), bench::SyntheticJpeg(w, h, 1),
            bench::SyntheticJpeg(w, h, 2)};
}

// The saver's own peak memory over a show of 40 MP pictures against one of
// 2 MP pictures; the decoding memory lives in the helper.
void BM_ShowPeakMemory40MpAgainst2Mp(benchmark::State& state) {
    const std::vector<std::string> small = SyntheticShow(1732, 1155); // 2.0 MP
    const std::vector<std::string> large = SyntheticShow(7746, 5164); // 40.0 MP
    state.SetLabel("synthetic JPEGs, 3 of each size shown twice, fitted to 1920x1080");
    double smallPeak = 0, largePeak = 0, largeInProcess = 0;
    for (auto _ : state) {
        smallPeak = ShowPeakMiB(small, true);
        largePeak = ShowPeakMiB(large, true);
        largeInProcess = ShowPeakMiB(large, false);
    }
    state.counters["peak_2mp_MiB"] = smallPeak;
    state.counters["peak_40mp_MiB"] = largePeak;
    state.counters["in_process_40mp_MiB"] = largeInProcess;
    state.counters["ratio"] = largePeak / smallPeak;
    state.counters["target"] = 1.15;
}
BENCHMARK(BM_ShowPeakMemory40MpAgainst2Mp)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the tick that meets the file which once froze the show (a palette PNG
// without palette or pixels, ending in a damaged tRNS chunk) to the next
// good picture prepared, against one tick of the show plus the deadline.
void BM_BadFileToNextGoodPicture(benchmark::State& state) {
    const test::TempFolder folder;
    using test::Bytes;
    const std::string bad = folder.write(
        "frozen.png", test::joined({test::pngStart(15, 14, 3), test::pngChunk("vLTE", Bytes(48, 7)),
                                    test::pngChunk("tRNS", Bytes(16), true)}));
    const std::string good = bench::SyntheticJpeg(2560, 1600);
    constexpr double kTick = 1.0; // an ImageInterval of one second
    PictureHelpers helpers(PictureHelperProgram());
    ExpectShown(helpers.Prepare(OnScreen(good)));
    std::vector<double> taken;
    for (auto _ : state) {
        const double t0 = WallSeconds();
        if (helpers.Prepare(OnScreen(bad)).error == LoadError::None) std::abort();
        ExpectShown(helpers.Prepare(OnScreen(good)));
        taken.push_back(WallSeconds() - t0);
    }
    const double bound = kTick + PreparationDeadlineMs(15 * 14) / 1000.0;
    state.counters["to_next_good_ms"] = 1e3 * bench::Median(taken);
    state.counters["tick_plus_deadline_ms"] = 1e3 * bound;
    state.counters["ratio"] = bench::Median(taken) / bound;
    state.counters["target"] = 1.0;
}
BENCHMARK(BM_BadFileToNextGoodPicture)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
