// Soak of the slideshow driver: 1,000 pictures at 1920 x 1080 with an
// interval of 0, each tick driven directly and its transition run on the
// worker to the end. Reports resident memory after the 1,000th picture as a
// ratio to resident memory after the 100th (the baseline).

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "../tests/support/picture_files.h"
#include "settings/saver_setting.h"
#include "show/run_orvelscreen.h"
#include "ui/control.h"
#include "ui/event_loop.h"

namespace orvel {
namespace {

constexpr int kPictures = 1000;
constexpr int kBaselinePicture = 100;

double ResidentMiB() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_SlideshowSoak(benchmark::State& state) {
    EventLoop& loop = EventLoop::Main();
    loop.BindToCurrentThread();
    test::TempFolder folder;
    TSaverSetting settings;
    // Sizes that fit, shrink and get framed up to the previous picture's size.
    const struct {
        int w, h;
    } sizes[] = {{1920, 1080}, {1600, 1200}, {800, 600}, {2400, 1000}, {1024, 1536}, {640, 480}};
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        settings.Pictures.push_back(
            folder.write("picture" + std::to_string(i) + ".jpg",
                         test::encodeJpeg(test::gradient(sizes[i].w, sizes[i].h), 80)));
    settings.RandomImage = false;
    settings.ImageInterval = 0;
    settings.Position = 5;
    settings.IncludeAdditionalText = true;
    settings.AddtionalText = "Soak ";

    HeadlessHost host(1920, 1080);
    double baseline = 0, last = 0;
    for (auto _ : state) {
        TRunOrvelscreen driver(&host, false, settings, loop);
        TOrvelscreen& display = *driver.Display();
        display.SetStep(100); // one frame per picture: the soak is about memory
        for (int picture = 1; picture <= kPictures; ++picture) {
            driver.PictureTimerTick();
            while (display.Busy()) {
                loop.ProcessMessages();
                if (display.Busy()) loop.WaitForMessages(100);
            }
            loop.ProcessMessages(); // releases the ended worker
            if (picture == kBaselinePicture) baseline = ResidentMiB();
        }
        last = ResidentMiB();
    }
    state.counters["rss_after_100_MiB"] = baseline;
    state.counters["rss_after_1000_MiB"] = last;
    state.counters["rss_ratio"] = last / baseline;
}

BENCHMARK(BM_SlideshowSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace orvel

BENCHMARK_MAIN();
