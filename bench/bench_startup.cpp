// Start-up with a large photo library: LoadSaverData on a settings file whose
// "Pictures" section names one folder of 1,000 pictures, and one of 32,000.
// The folder expansion tests every picture against the whole list, so the
// time per picture at 32,000 is compared with that at 1,000 in the same run:
// linear start-up keeps the ratio near 1 (at most 2).
//
// The same for a library walked with its sub-folders (Subfolders=1, every
// format): 100,000 pictures in 1,000 folders against 1,000 in 10, in each
// folder order. Each picture holds a short EXIF block naming its date, so
// ordering by date taken reads what it reads in a real library.

#include "config/registry.h"
#include "median_ratio.h"
#include "settings/saver_setting.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace orvel;

constexpr int kPicturesPerFolder = 100;
constexpr int kNestedSizes[] = {1000, 100000};

// A JPEG head whose EXIF block names a date taken that varies with `i`.
std::vector<unsigned char> ExifHead(int i) {
    char date[20];
    std::snprintf(date, sizeof date, "20%02d:%02d:%02d 12:00:00", 10 + i % 13, 1 + i % 12,
                  1 + i % 28);
    std::vector<unsigned char> bytes{0xFF, 0xD8, 0xFF, 0xE1, 0, 66, 'E', 'x', 'i', 'f', 0, 0, 'I',
                                     'I', 42, 0, 8, 0, 0, 0,
                                     // the first directory: where the Exif one is
                                     1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0,
                                     // the Exif directory: DateTimeOriginal at 44
                                     1, 0, 0x03, 0x90, 2, 0, 20, 0, 0, 0, 44, 0, 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), date, date + 20);
    bytes.insert(bytes.end(), {0xFF, 0xD9});
    return bytes;
}

void MakeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) std::abort();
    if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        std::abort();
    ::close(fd);
}

// A temporary folder holding, for each size N, a folder "N/" of N empty ".jpg"
// files and a settings file "N.002" whose picture list names that folder; and
// for each nested size N, a folder "nested-N/" of N/100 sub-folders of 100
// pictures each, named by "nested-N-oK.002" with FolderOrder=K.
class Library {
  public:
    Library() {
        std::string pattern = (fs::temp_directory_path() / "orvel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern + "/";
        char name[32];
        for (const int size : {1000, 32000}) {
            const std::string folder = root_ + std::to_string(size) + "/";
            fs::create_directory(folder);
            for (int i = 0; i < size; ++i) {
                std::snprintf(name, sizeof name, "picture%05d.jpg", i);
                MakeFile(folder + name, {});
            }
            std::ofstream(root_ + std::to_string(size) + ".002", std::ios::binary)
                << "[Pictures]\r\n"
                << folder << "=1\r\n";
        }
        for (const int size : kNestedSizes) {
            const std::string top = root_ + "nested-" + std::to_string(size) + "/";
            fs::create_directory(top);
            for (int i = 0; i < size; ++i) {
                std::snprintf(name, sizeof name, "f%d/", i / kPicturesPerFolder);
                if (i % kPicturesPerFolder == 0) fs::create_directory(top + name);
                const std::string folder = top + name;
                std::snprintf(name, sizeof name, "img%d.jpg", i % kPicturesPerFolder);
                MakeFile(folder + name, ExifHead(i));
            }
            for (int order = 0; order <= 2; ++order)
                std::ofstream(root_ + NestedName(size, order) + ".002", std::ios::binary)
                    << "[Pictures]\r\n"
                    << top
                    << "=1\r\n[Set]\r\nFolderFormats=1\r\nSubfolders=1\r\nFolderOrder=" << order
                    << "\r\n";
        }
    }
    ~Library() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string Exe(int size) const { return root_ + std::to_string(size) + ".scr"; }
    std::string NestedExe(int size, int order) const {
        return root_ + NestedName(size, order) + ".scr";
    }

  private:
    static std::string NestedName(int size, int order) {
        return "nested-" + std::to_string(size) + "-o" + std::to_string(order);
    }
    std::string root_;
};

const Library& TheLibrary() {
    static const Library library;
    return library;
}

// Seconds for one start-up load of the saver at `exe`, which must list `size` pictures.
double LoadSeconds(const std::string& exe, int size) {
    TSaverData data;
    const auto start = std::chrono::steady_clock::now();
    LoadSaverData(data, exe, Registry());
    const auto stop = std::chrono::steady_clock::now();
    if (data.Setting.Pictures.size() != std::size_t(size)) std::abort();
    return std::chrono::duration<double>(stop - start).count();
}

double LoadSeconds(int size) {
    return LoadSeconds(TheLibrary().Exe(size), size);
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

// Processor seconds of this thread, system time included: a load that spans
// many time slices on a busy machine is not charged for the other programs'
// turns, as its wall time would be while a short one fits in one slice.
double ThreadSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Each load starts as a saver's start-up does, in memory new to it: the
// allocator hands what it holds free back to the system first. Otherwise the
// small library, loaded a hundred times over, always finds its memory warm,
// while the large one finds its own handed back after the load before and
// pays for every page again, a cost per byte that a start-up pays alike at
// both sizes.
double LoadThreadSeconds(const std::string& exe, int size) {
    ::malloc_trim(0);
    const double start = ThreadSeconds();
    LoadSeconds(exe, size);
    return ThreadSeconds() - start;
}

// The nested library, FolderOrder = range(0): processor time per picture at
// 100,000 in 1,000 folders over that at 1,000 in 10, measured alternately.
void BM_NestedLibraryPerPictureRatio(benchmark::State& state) {
    const int order = int(state.range(0));
    const auto [small, large] = kNestedSizes;
    const std::string smallExe = TheLibrary().NestedExe(small, order);
    const std::string largeExe = TheLibrary().NestedExe(large, order);
    LoadSeconds(smallExe, small); // warm the folder listings into the cache
    LoadSeconds(largeExe, large);
    std::vector<double> smallTimes, largeTimes;
    for (auto _ : state) {
        // The small library is loaded as often as it takes to be timed as well as the large.
        double smallTotal = 0;
        for (int repeat = 0; repeat < large / small; ++repeat)
            smallTotal += LoadThreadSeconds(smallExe, small);
        smallTimes.push_back(smallTotal / large);
        largeTimes.push_back(LoadThreadSeconds(largeExe, large) / large);
    }
    const double smallPerPicture = bench::Median(smallTimes);
    const double largePerPicture = bench::Median(largeTimes);
    state.counters["us_per_picture_1000"] = smallPerPicture * 1e6;
    state.counters["us_per_picture_100000"] = largePerPicture * 1e6;
    state.counters["ratio"] = largePerPicture / smallPerPicture;
    state.counters["target"] = 2.0;
}
BENCHMARK(BM_NestedLibraryPerPictureRatio)
    ->ArgName("FolderOrder")
    ->DenseRange(0, 2)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
