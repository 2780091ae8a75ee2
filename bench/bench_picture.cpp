// Picture loading and painting, each as a ratio to a baseline measured in
// the same run:
//  - loading a 6000x4000 JPEG into a 1920x1080 control with FitPicture and
//    EnlargePicture, against libjpeg's plain decode of the same file
//    (target: at most 1.3x);
//  - the peak resident memory of that load against twice the decoded
//    picture plus 64 MB (target: ratio below 1);
//  - Paint of a 1920x1080 control showing a frame over a tiled background,
//    against one copy of the same number of bytes (target: at most 3x).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <string>
#include <vector>

#include "../tests/support/picture_files.h"
#include "platform/control.h"
#include "platform/raster.h"
#include "transitions/orvelscreen.h"

namespace {

using namespace orvel;

constexpr int kPictureW = 6000, kPictureH = 4000;
constexpr int kClientW = 1920, kClientH = 1080;

// CPU time of this thread, so other work on the machine does not count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// A photograph-like test picture: smooth gradients with fine detail, so the
// encoder produces a realistic amount of data.
std::vector<std::uint8_t> EncodeTestJpeg() {
    std::vector<std::uint8_t> row(kPictureW * 3);
    return test::encodeJpegRows(
        kPictureW, kPictureH, 3, JCS_RGB,
        [&](int y) {
            for (int x = 0; x < kPictureW; ++x) {
                row[x * 3] = std::uint8_t(x / 24 + ((x * y) >> 9));
                row[x * 3 + 1] = std::uint8_t(y / 16 + (x & 7) * 3);
                row[x * 3 + 2] = std::uint8_t((x + y) / 40 + ((x ^ y) & 15));
            }
            return row.data();
        },
        90);
}

const std::string& TestJpegPath() {
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / "orvel-bench-picture.jpg").string();
        const auto bytes = EncodeTestJpeg();
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }();
    return path;
}

// The baseline: libjpeg's plain decode of the file with its default options.
void PlainDecode(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    std::vector<std::uint8_t> pixels(std::size_t(info.output_width) * info.output_height *
                                     info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * info.output_width *
                                           info.output_components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.data());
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

void BM_JpegLoadAndCompose(benchmark::State& state) {
    const std::string& path = TestJpegPath();
    double base = 0, ours = 0;
    for (auto _ : state) {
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
    state.counters["target"] = 1.3;
}
BENCHMARK(BM_JpegLoadAndCompose)->Unit(benchmark::kMillisecond)->Iterations(5);

long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

void BM_JpegLoadPeakMemory(benchmark::State& state) {
    const std::string& path = TestJpegPath();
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
    const double decodedMb = double(kPictureW) * kPictureH * 3 / (1024.0 * 1024.0);
    const double budgetMb = 2 * decodedMb + 64;
    state.counters["peak_MB"] = peakMb;
    state.counters["budget_MB"] = budgetMb;
    state.counters["ratio"] = peakMb / budgetMb;
    state.counters["target"] = 1.0;
}
BENCHMARK(BM_JpegLoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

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

BENCHMARK_MAIN();
