// Picture loading and painting, each as a ratio to a baseline measured in
// the same run:
//  - loading and composing a 24 MP JPEG into a 1920x1080 control with
//    FitPicture and EnlargePicture, against libjpeg-turbo's plain full-size
//    decode of the same file into a Bitmap, the saver's own kind of buffer
//    (target: at most 0.85);
//  - the peak resident memory of one such load against twice the decoded
//    picture plus 64 MB (target: ratio below 1);
//  - the show's peak resident memory over a list of 40 MP JPEGs against the
//    same show over 2 MP JPEGs on the same 1920x1080 screen (target: at most
//    1.5), with the kernel's share of the 40 MP show's processor time;
//  - Paint of a 1920x1080 control showing a frame over a tiled background,
//    against one copy of the same number of bytes (target: at most 3x).
// The JPEGs are the photographs of plasma-workspace-wallpapers where it is
// installed (a 24 MP one upscaled from a 5120x2880 original, and its
// 2560x1600 JPEGs as a second load case, reported without a target),
// synthetic files otherwise; each benchmark's label says which kind it timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_photos.h"
#include "gfx/raster.h"
#include "settings/saver_setting.h"
#include "show/run_orvelscreen.h"
#include "transitions/orvelscreen.h"
#include "ui/control.h"
#include "ui/event_loop.h"

namespace {

using namespace orvel;

constexpr int kClientW = 1920, kClientH = 1080;

// CPU time of this thread, so other work on the machine does not count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// ---- The pictures --------------------------------------------------------
// Every benchmark below takes its JPEGs from here: the photographs of
// plasma-workspace-wallpapers where it is installed (bench_photos.h), else
// synthetic files of the same sizes. The package has nothing of 40 MP, so
// the show's memory is measured on synthetic files either way.

struct Pictures {
    std::vector<std::string> files;
    bool real = false;
    std::string Label() const {
        if (files.size() == 1) return bench::PhotoLabel(files.front(), real);
        return std::string(real ? "photographs" : "synthetic") + ", " +
               std::to_string(files.size()) + " files";
    }
};

// About 24 MP: a 5120x2880 original of the package upscaled, or a synthetic
// 6000x4000 in the 3:2 shape of most cameras.
const Pictures& Photo24Mp() {
    static const Pictures pictures = [] {
        const std::string photo = bench::LargePhotograph();
        if (!photo.empty()) return Pictures{{photo}, true};
        return Pictures{{bench::SyntheticJpeg(6000, 4000)}, false};
    }();
    return pictures;
}

// Wallpaper-sized: the package's 2560x1600 JPEGs, or two synthetic ones.
const Pictures& Photos2560x1600() {
    static const Pictures pictures = [] {
        if (!bench::Photographs().empty()) return Pictures{bench::Photographs(), true};
        return Pictures{{bench::SyntheticJpeg(2560, 1600, 0), bench::SyntheticJpeg(2560, 1600, 1)},
                        false};
    }();
    return pictures;
}

// 40 MP and 2 MP pictures in the 3:2 shape of most cameras.
std::vector<std::string> Photos40Mp() {
    return {bench::SyntheticJpeg(7728, 5152, 0), bench::SyntheticJpeg(7728, 5152, 1)};
}
std::vector<std::string> Photos2Mp() {
    return {bench::SyntheticJpeg(1728, 1152, 0), bench::SyntheticJpeg(1728, 1152, 1)};
}

// ---- Loading ---------------------------------------------------------------

// The baseline: libjpeg-turbo's plain decode of the file with its default
// options, at full size, into a Bitmap as the saver's decoder uses. Returns
// the number of pixels decoded.
double PlainDecode(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    Bitmap pixels = Bitmap::uninitialized(int(info.output_width), int(info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.row(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.data());
    return double(pixels.width()) * double(pixels.height());
}

// A full-screen control as the show sets it up for fitted pictures.
struct Control {
    HeadlessHost host{kClientW, kClientH};
    TOrvelscreen screen{&host};
    Control() {
        screen.SetAlign(TAlign::alClient);
        screen.FitPicture = screen.EnlargePicture = true;
    }
    void load(const std::string& path) {
        screen.LoadPictureFile(path);
        if (screen.Picture().height() != kClientH) std::abort(); // the load must have worked
    }
};

// Argument 0: the 24 MP picture; 1: the 2560x1600 ones, one after another.
void BM_JpegLoadAndCompose(benchmark::State& state) {
    const Pictures& pictures = state.range(0) == 0 ? Photo24Mp() : Photos2560x1600();
    state.SetLabel(pictures.Label());
    double base = 0, ours = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& path = pictures.files[next++ % pictures.files.size()];
        Control control;
        double t0 = ThreadSeconds();
        PlainDecode(path);
        double t1 = ThreadSeconds();
        control.load(path);
        double t2 = ThreadSeconds();
        base += t1 - t0;
        ours += t2 - t1;
    }
    state.counters["plain_decode_ms"] = 1e3 * base / double(state.iterations());
    state.counters["load_compose_ms"] = 1e3 * ours / double(state.iterations());
    state.counters["ratio"] = ours / base;
    if (state.range(0) == 0) state.counters["target"] = 0.85; // set for the 24 MP load
}
BENCHMARK(BM_JpegLoadAndCompose)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JpegLoadAndCompose)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(12);

long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

void BM_JpegLoadPeakMemory(benchmark::State& state) {
    const std::string& path = Photo24Mp().files.front();
    state.SetLabel(Photo24Mp().Label());
    double peakMb = 0;
    for (auto _ : state) {
        // Reset the resident high-water mark, then see how far one load raises it.
        Control control;
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKilobytes("VmRSS:");
        control.load(path);
        const long peak = StatusKilobytes("VmHWM:");
        peakMb = std::max(peakMb, (peak - before) / 1024.0);
    }
    const double decodedMb = PlainDecode(path) * 3 / (1024.0 * 1024.0);
    const double budgetMb = 2 * decodedMb + 64;
    state.counters["peak_MB"] = peakMb;
    state.counters["budget_MB"] = budgetMb;
    state.counters["ratio"] = peakMb / budgetMb;
    state.counters["target"] = 1.0;
}
BENCHMARK(BM_JpegLoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- The show --------------------------------------------------------------

struct ShowFigures {
    double peakMiB = 0;       // resident high-water mark of the show's process
    double userSeconds = 0;   // processor time in the program ...
    double kernelSeconds = 0; // ... and in the kernel on its behalf
};

// The show over `pictures`, each entry `rounds` times round the list: the
// slideshow driver on a 1920x1080 headless screen, each tick followed by its
// transition (one frame, so that preparing the pictures dominates).
ShowFigures ShowHere(const std::vector<std::string>& pictures, int rounds) {
    EventLoop& loop = EventLoop::Main();
    loop.BindToCurrentThread();
    TSaverSetting settings;
    settings.Pictures = pictures;
    settings.RandomImage = false;
    settings.ImageInterval = 0;
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    {
        HeadlessHost host(kClientW, kClientH);
        TRunOrvelscreen driver(&host, false, settings, loop);
        TOrvelscreen& display = *driver.Display();
        display.SetStep(100);
        for (std::size_t i = 0; i < pictures.size() * std::size_t(rounds); ++i) {
            driver.PictureTimerTick();
            // The tick may wait for the look-ahead's worker, then the transition runs.
            auto pending = [&] { return driver.WaitingForPicture() || display.Busy(); };
            while (pending()) {
                loop.ProcessMessages();
                if (pending()) loop.WaitForMessages(100);
            }
            loop.ProcessMessages();
        }
        driver.Stop();
    }
    ::getrusage(RUSAGE_SELF, &after);
    auto seconds = [](timeval a, timeval b) {
        return double(b.tv_sec - a.tv_sec) + 1e-6 * double(b.tv_usec - a.tv_usec);
    };
    ShowFigures figures;
    figures.peakMiB = double(StatusKilobytes("VmHWM:")) / 1024.0;
    figures.userSeconds = seconds(before.ru_utime, after.ru_utime);
    figures.kernelSeconds = seconds(before.ru_stime, after.ru_stime);
    return figures;
}

constexpr const char* kShowFlag = "--show-process";

// Runs ShowHere in a fresh process of this program, so that each show's peak
// is its own, as a saver process's would be.
ShowFigures RunShow(const std::vector<std::string>& pictures, int rounds) {
    int out[2];
    if (::pipe(out) != 0) std::abort();
    std::vector<std::string> args = {"bench_picture", kShowFlag, std::to_string(rounds)};
    args.insert(args.end(), pictures.begin(), pictures.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ShowFigures figures;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lf %lf %lf", &figures.peakMiB, &figures.userSeconds,
                    &figures.kernelSeconds) != 3)
        std::abort();
    return figures;
}

void BM_ShowPeakMemory40MpAgainst2Mp(benchmark::State& state) {
    const std::vector<std::string> large = Photos40Mp(), small = Photos2Mp();
    state.SetLabel("synthetic");
    ShowFigures big, base;
    for (auto _ : state) {
        base = RunShow(small, 3);
        big = RunShow(large, 3);
    }
    const double pictures = double(large.size()) * 3;
    state.counters["peak_2MP_MiB"] = base.peakMiB;
    state.counters["peak_40MP_MiB"] = big.peakMiB;
    state.counters["ratio"] = big.peakMiB / base.peakMiB;
    state.counters["target"] = 1.5;
    state.counters["40MP_ms_per_picture"] = 1e3 * (big.userSeconds + big.kernelSeconds) / pictures;
    state.counters["40MP_kernel_share"] =
        big.kernelSeconds / std::max(1e-9, big.userSeconds + big.kernelSeconds);
}
BENCHMARK(BM_ShowPeakMemory40MpAgainst2Mp)->Unit(benchmark::kMillisecond)->Iterations(1);

// Shows a fitted frame over a tiled background, as the show does.
class PaintedScreen : public TOrvelscreen {
  public:
    explicit PaintedScreen(ControlHost* host) : TOrvelscreen(host) {
        SetAlign(TAlign::alClient);
        Bitmap tile(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                tile.setPixel(x, y, rgb(std::uint8_t(x * 4), std::uint8_t(y * 4), 9));
        TPicture bg;
        bg.setBitmap(std::move(tile));
        SetBgPicture(&bg);
        *FScreenBitmap = Bitmap(1620, kClientH, rgb(90, 120, 150));
        SetCenter(true);
        UpdatePictureRect();
    }
};

void BM_PaintFrameOverTiles(benchmark::State& state) {
    HeadlessHost host(kClientW, kClientH);
    PaintedScreen screen(&host);
    host.Update();
    Bitmap from(kClientW, kClientH, rgb(1, 2, 3)), to(kClientW, kClientH);
    double base = 0, ours = 0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        std::memcpy(to.data(), from.data(), from.byteSize());
        benchmark::ClobberMemory();
        double t1 = ThreadSeconds();
        screen.Invalidate();
        host.Update();
        double t2 = ThreadSeconds();
        base += t1 - t0;
        ours += t2 - t1;
    }
    state.counters["copy_ms"] = 1e3 * base / double(state.iterations());
    state.counters["paint_ms"] = 1e3 * ours / double(state.iterations());
    state.counters["ratio"] = ours / base;
    state.counters["target"] = 3.0;
}
BENCHMARK(BM_PaintFrameOverTiles)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], kShowFlag) == 0) {
        const ShowFigures f =
            ShowHere(std::vector<std::string>(argv + 3, argv + argc), std::atoi(argv[2]));
        std::printf("%.3f %.6f %.6f\n", f.peakMiB, f.userSeconds, f.kernelSeconds);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
