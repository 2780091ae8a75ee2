// Start-up with a large photo library: LoadSaverData on a settings file whose
// "Pictures" section names one folder of 1,000 pictures, and one of 32,000.
// The folder expansion tests every picture against the whole list, so the
// time per picture at 32,000 is compared with that at 1,000 in the same run:
// linear start-up keeps the ratio near 1 (at most 2).

#include "platform/registry.h"
#include "settings/saver_setting.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace orvel;

// A temporary folder holding, for each size N, a folder "N/" of N empty ".jpg"
// files and a settings file "N.002" whose picture list names that folder.
class Library {
  public:
    Library() {
        std::string pattern = (fs::temp_directory_path() / "orvel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern + "/";
        for (const int size : {1000, 32000}) {
            const std::string folder = root_ + std::to_string(size) + "/";
            fs::create_directory(folder);
            char name[32];
            for (int i = 0; i < size; ++i) {
                std::snprintf(name, sizeof name, "picture%05d.jpg", i);
                const int fd = ::open((folder + name).c_str(), O_CREAT | O_WRONLY, 0644);
                if (fd < 0) std::abort();
                ::close(fd);
            }
            std::ofstream(root_ + std::to_string(size) + ".002", std::ios::binary)
                << "[Pictures]\r\n"
                << folder << "=1\r\n";
        }
    }
    ~Library() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string Exe(int size) const { return root_ + std::to_string(size) + ".scr"; }

  private:
    std::string root_;
};

const Library& TheLibrary() {
    static const Library library;
    return library;
}

// Seconds for one start-up load of the saver named after `size`.
double LoadSeconds(int size) {
    TSaverData data;
    const auto start = std::chrono::steady_clock::now();
    LoadSaverData(data, TheLibrary().Exe(size), Registry());
    const auto stop = std::chrono::steady_clock::now();
    if (data.Setting.Pictures.size() != std::size_t(size)) std::abort();
    return std::chrono::duration<double>(stop - start).count();
}

void BM_LoadSaverData(benchmark::State& state) {
    const int size = int(state.range(0));
    LoadSeconds(size); // warm the folder listing into the cache
    for (auto _ : state) {
        TSaverData data;
        LoadSaverData(data, TheLibrary().Exe(size), Registry());
        benchmark::DoNotOptimize(data.Setting.Pictures.data());
    }
    state.counters["pictures"] = size;
    state.counters["per_picture"] = benchmark::Counter(
        double(size), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadSaverData)->Arg(1000)->Arg(32000)->Unit(benchmark::kMillisecond);

// Time per picture at 32,000 over time per picture at 1,000, both measured
// alternately in each iteration so machine load falls on both alike.
void BM_StartupPerPictureRatio(benchmark::State& state) {
    LoadSeconds(1000);
    LoadSeconds(32000);
    double small = 0, large = 0;
    for (auto _ : state) {
        small += LoadSeconds(1000);
        large += LoadSeconds(32000);
    }
    const double smallPerPicture = small / 1000, largePerPicture = large / 32000;
    state.counters["us_per_picture_1000"] = smallPerPicture * 1e6 / double(state.iterations());
    state.counters["us_per_picture_32000"] = largePerPicture * 1e6 / double(state.iterations());
    state.counters["ratio_32000_to_1000"] = largePerPicture / smallPerPicture;
}
BENCHMARK(BM_StartupPerPictureRatio)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
