// The slideshow's tick: from the picture timer's tick to the first frame of
// the transition, in the main thread's own time, for a 40 MP JPEG against a
// 1 MP JPEG of the same shape in the same run, on a 1920 x 1080 control. The
// driver prepares the next picture on a worker while the current one is
// shown, so the tick only composes what the screen needs and the size of the
// file hardly counts. Target: ratio (40 MP over 1 MP) at most 1.2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/picture_files.h"
#include "median_ratio.h"
#include "settings/saver_setting.h"
#include "show/run_orvelscreen.h"
#include "ui/control.h"
#include "ui/event_loop.h"

namespace {

using namespace orvel;

// CPU time of this thread, so other work on the machine does not count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

constexpr int kClientW = 1920, kClientH = 1080;

// A JPEG of w x h in the temporary folder.
std::string WriteJpeg(int w, int h) {
    const auto bytes = test::encodeJpeg(test::gradient(w, h));
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("orvel-bench-slideshow-" + std::to_string(w) + ".jpg"))
                                 .string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

void WaitFor(const std::function<bool()>& done) {
    EventLoop& loop = EventLoop::Main();
    for (;;) {
        loop.ProcessMessages();
        if (done()) return;
        loop.WaitForMessages(5);
    }
}

// A show of one picture on a full-screen control, ticked by hand.
class Show {
  public:
    explicit Show(const std::string& picture) {
        settings_.Pictures = {picture};
        settings_.EffectSpeed = 1; // quick transitions
        settings_.ImageInterval = 3600;
        settings_.StetchImage = true;
        settings_.Transitions.reset();
        settings_.Transitions.set(1);
        driver_ = std::make_unique<TRunOrvelscreen>(&host_, false, settings_);
        driver_->PictureTimer().SetEnabled(false);
        driver_->Display()->OnProgress = [this](TCustomOrvelscreen*) { framed_ = true; };
        Tick(); // the first picture, prepared at its tick
        Settle();
    }

    // Waits until the previous transition has ended and the worker has
    // prepared the next picture.
    void Settle() {
        TOrvelscreen& d = *driver_->Display();
        WaitFor([&] { return !d.Busy() && (first_ || driver_->NextPictureReady()); });
    }

    // Seconds of this thread's time from the tick to the first frame (with the
    // picture prepared, the tick draws that frame before it returns); call
    // Settle on every show first, so that no worker runs meanwhile.
    double Tick() {
        first_ = false;
        framed_ = false;
        const double start = ThreadSeconds();
        driver_->PictureTimerTick();
        WaitFor([&] { return framed_; });
        return ThreadSeconds() - start;
    }

  private:
    HeadlessHost host_{kClientW, kClientH};
    TSaverSetting settings_;
    std::unique_ptr<TRunOrvelscreen> driver_;
    bool framed_ = false;
    bool first_ = true;
};

void BM_TickToFirstFrame(benchmark::State& state) {
    EventLoop::Main().BindToCurrentThread();
    static const std::string largeFile = WriteJpeg(8000, 5000), smallFile = WriteJpeg(1264, 790);
    Show largeShow(largeFile), smallShow(smallFile);
    std::vector<double> largeTicks, smallTicks;
    auto settle = [&] {
        smallShow.Settle();
        largeShow.Settle();
    };
    for (auto _ : state) {
        settle();
        smallTicks.push_back(smallShow.Tick());
        settle();
        largeTicks.push_back(largeShow.Tick());
    }
    bench::ReportMedianRatio(state, "tick_1MP", smallTicks, "tick_40MP", largeTicks, 1.2);
}
BENCHMARK(BM_TickToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
