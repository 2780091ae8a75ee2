// A library that stays current (WatchFolders) on a folder of 100,000 pictures.
//
// Arrival: one picture copied into the folder (written beside it, then moved
// in whole, as a copy that finishes does), timed until the list holds it.
// The baseline, measured in the same run, is what the arrival cannot do
// without: the quiet period plus one listing of the folder. The bar is 2 s
// (arrival_ms); the ratio says what the library adds to the unavoidable.
//
// Idle: the process's processor time and wake-ups over a few seconds of the
// event loop with nothing changing, with the library following the folder
// against the same loop without it. Both should be nothing but the loop's
// own sleep; the ratio adds 1 ms to each side so that two near-zero figures
// compare sensibly.

#include "median_ratio.h"
#include "os/wake_event.h"
#include "settings/content_lists.h"
#include "show/picture_library.h"
#include "ui/event_loop.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace orvel;

constexpr int kPictures = 100000;
constexpr double kIdleSeconds = 3;

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A temporary folder "pictures/" of kPictures empty ".jpg" files and a folder
// "outside/" that new pictures are written in before they are moved in.
class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "orvel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern + "/";
        fs::create_directory(Pictures());
        fs::create_directory(root_ + "outside/");
        char name[32];
        for (int i = 0; i < kPictures; ++i) {
            std::snprintf(name, sizeof name, "picture%06d.jpg", i);
            const int fd = ::open((Pictures() + name).c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0) std::abort();
            ::close(fd);
        }
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string Pictures() const { return root_ + "pictures/"; }
    // Writes a picture outside and moves it in; returns its path in the folder.
    std::string CopyIn(const std::string& name) const {
        const std::string outside = root_ + "outside/" + name;
        const int fd = ::open(outside.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0 || ::write(fd, "picture", 7) != 7) std::abort();
        ::close(fd);
        fs::rename(outside, Pictures() + name);
        return Pictures() + name;
    }

  private:
    std::string root_;
};

const Folder& TheFolder() {
    static const Folder folder;
    return folder;
}

// Sleeps as a display's wait does: on the loop's watched descriptors too.
class DescriptorWait final : public WakeSource {
  public:
    explicit DescriptorWait(EventLoop& loop) : loop_(loop) { loop.SetWakeSource(this); }
    ~DescriptorWait() override { loop_.SetWakeSource(nullptr); }
    void Wait(int timeoutMs) override {
        std::vector<int> descriptors = loop_.WatchedDescriptors();
        descriptors.push_back(wake_.Descriptor());
        WaitReadable(descriptors, timeoutMs);
        wake_.Clear();
    }
    void Wake() override { wake_.Set(); }

  private:
    EventLoop& loop_;
    WakeEvent wake_;
};

// The library over the folder, on a loop of its own.
struct Followed {
    EventLoop loop;
    DescriptorWait wait{loop};
    TextList entries{TheFolder().Pictures()};
    TextList pictures;
    std::unique_ptr<PictureLibrary> library;

    Followed() {
        ExpandPictureEntries(entries, FolderScan{}, pictures);
        library = std::make_unique<PictureLibrary>(pictures, entries, FolderScan{},
                                                   OpenFolderWatch(), nullptr, loop);
    }
    bool Holds(const std::string& path) const {
        return std::find(pictures.begin(), pictures.end(), path) != pictures.end();
    }
    // Serves the loop until `done` or 10 s have passed; the seconds it took.
    template <class Done> double ServeUntil(Done done) {
        const double start = Seconds();
        while (!done() && Seconds() - start < 10) {
            loop.WaitForMessages(1000);
            loop.ProcessMessages();
        }
        if (!done()) std::abort();
        return Seconds() - start;
    }
};

double ListingSeconds() {
    TextList pictures;
    const double start = Seconds();
    ExpandPictureEntries(TextList{TheFolder().Pictures()}, FolderScan{}, pictures);
    return Seconds() - start;
}

void BM_NewPictureArrives(benchmark::State& state) {
    Followed followed;
    std::vector<double> baseline, arrival;
    int copy = 0;
    for (auto _ : state) {
        baseline.push_back(kQuietMs / 1e3 + ListingSeconds());
        const std::string path = TheFolder().CopyIn("new" + std::to_string(copy++) + ".jpg");
        arrival.push_back(followed.ServeUntil([&] { return followed.Holds(path); }));
        fs::remove(path);
        followed.ServeUntil([&] { return !followed.Holds(path); });
    }
    bench::ReportMedianRatio(state, "quiet_and_listing", baseline, "arrival", arrival, 2.0);
    state.counters["bar_ms"] = 2000;
    state.counters["pictures"] = double(followed.pictures.size());
}
BENCHMARK(BM_NewPictureArrives)->Iterations(5)->Unit(benchmark::kMillisecond);

struct Usage {
    double cpuSeconds;
    long wakes;
};
Usage Now() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + 1e-6 * double(t.tv_usec);
    };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw + usage.ru_nivcsw};
}

// The loop served for kIdleSeconds with nothing changing.
Usage Idle(EventLoop& loop) {
    const Usage before = Now();
    const double end = Seconds() + kIdleSeconds;
    for (double left; (left = end - Seconds()) > 0;) {
        loop.WaitForMessages(int(left * 1000) + 1);
        loop.ProcessMessages();
    }
    const Usage after = Now();
    return {after.cpuSeconds - before.cpuSeconds, after.wakes - before.wakes};
}

void BM_IdleWithAndWithoutTheLibrary(benchmark::State& state) {
    Followed followed;
    EventLoop plain;
    DescriptorWait wait(plain);
    Usage off{}, on{};
    for (auto _ : state) {
        const Usage a = Idle(plain), b = Idle(followed.loop);
        off = {off.cpuSeconds + a.cpuSeconds, off.wakes + a.wakes};
        on = {on.cpuSeconds + b.cpuSeconds, on.wakes + b.wakes};
    }
    const double n = double(state.iterations());
    state.counters["cpu_ms_off"] = 1e3 * off.cpuSeconds / n;
    state.counters["cpu_ms_on"] = 1e3 * on.cpuSeconds / n;
    state.counters["wakes_off"] = double(off.wakes) / n;
    state.counters["wakes_on"] = double(on.wakes) / n;
    state.counters["ratio"] = (1e3 * on.cpuSeconds / n + 1) / (1e3 * off.cpuSeconds / n + 1);
    state.counters["target"] = 1.1;
    state.counters["seconds_each"] = kIdleSeconds;
}
BENCHMARK(BM_IdleWithAndWithoutTheLibrary)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
