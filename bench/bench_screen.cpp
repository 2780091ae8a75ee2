// From frame to screen: a 1920 x 1080 show with EffectSpeed 1 (Step 10,
// Delay 1) on a display server of the benchmark's own.
//
// BM_FrameToScreen runs whole transitions on the full-screen window and
// counts the frames the component drew and the frames put on the screen. The
// same transitions on a host without a screen, measured in the same run, are
// the baseline: screen_vs_headless is the on-screen frame rate over that one.
// Targets: presented_per_drawn 1, presented_fps at least 60.
//
// BM_PanZoomCpu runs the show on one full-screen picture for two seconds idle
// and two seconds drifting (PanZoom), in turns, and reports the show's share
// of one core for each (all its threads), the display server's beside it,
// and the drift's frames a second. Target: drifting_core under 0.25.
//
// BM_TimeToFirstPicture opens the show window with its slideshow driver and
// times until its first picture frame is on the screen; over_first_tick is
// that time over the driver's designed 100 ms delay before its first picture.
// The picture is a photograph of plasma-workspace-wallpapers where it is
// installed, the most detailed of its 2560x1600 JPEGs (/0) or one of about
// 24 MP upscaled from its 5120x2880 originals (/1); without it, a synthetic
// 1920x1080 BMP or 6000x4000 JPEG. The label says which kind was timed.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/fullscreen_form.h"
#include "bench_photos.h"
#include "median_ratio.h"
#include "platform/platform.h"
#include "platform/screen_host.h"
#include "settings/saver_setting.h"
#include "show/run_orvelscreen.h"
#include "transitions/orvelscreen.h"
#include "ui/control.h"
#include "ui/event_loop.h"
#include "ui/timer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace orvel;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920, kHeight = 1080;

// Xvfb on a display number it picks, and two full-screen pictures to alternate.
class Stage {
  public:
    Stage() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              screen.c_str(), "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) !=
            0)
            server_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (server_ > 0 && poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) return;
        setenv("DISPLAY", (":" + number).c_str(), 1);

        folder_ = fs::temp_directory_path() / ("orvel-bench-screen-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        pictures_ = {WritePicture("a.bmp", 0xFF3050A0), WritePicture("b.bmp", 0xFFA08030)};
        EventLoop::Main().BindToCurrentThread();
        display_ = OpenPlatform(EventLoop::Main());
    }
    ~Stage() {
        display_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }
    DisplayServer* Display() const { return display_.get(); }
    const std::string& Picture(int i) const { return pictures_[i % 2]; }
    pid_t Server() const { return server_; }

  private:
    // A full-screen picture with a gradient, so frames are not one flat colour.
    std::string WritePicture(const char* name, Uint32 tint) {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 24, SDL_PIXELFORMAT_BGR24);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < kWidth; ++x) {
                row[3 * x] = Uint8((tint & 0xFF) ^ x);
                row[3 * x + 1] = Uint8(((tint >> 8) & 0xFF) ^ y);
                row[3 * x + 2] = Uint8((tint >> 16) & 0xFF);
            }
        }
        const std::string path = (folder_ / name).string();
        SDL_SaveBMP(s, path.c_str());
        SDL_FreeSurface(s);
        return path;
    }

    pid_t server_ = -1;
    fs::path folder_;
    std::vector<std::string> pictures_;
    std::unique_ptr<DisplayServer> display_;
};

Stage& TheStage() {
    static Stage stage;
    return stage;
}

struct Tally {
    int drawn = 0;
    int presented = 0;
    double seconds = 0;
};

// Runs `count` transitions of a few styles on `screen`, pacing as the show does.
template <class PresentCount>
Tally RunTransitions(TOrvelscreen& screen, int count, PresentCount presents) {
    EventLoop& loop = EventLoop::Main();
    Tally tally;
    screen.OnAfterNewFrame = [&](TCustomOrvelscreen*, Bitmap&, Bitmap&) { ++tally.drawn; };
    screen.OnComplete = [&](TCustomOrvelscreen*) { loop.Quit(); };
    static constexpr TShowStyle kStyles[] = {1, 30, 70, 113, 127};
    for (int i = 0; i < count; ++i) {
        // Decoding and composing the picture is not part of the path to the screen.
        screen.LoadPictureFile(TheStage().Picture(i));
        screen.SetStyle(kStyles[i % std::size(kStyles)]);
        const int before = presents();
        const auto start = Clock::now();
        screen.StartTransition();
        if (screen.Busy()) loop.Run();
        tally.seconds += std::chrono::duration<double>(Clock::now() - start).count();
        tally.presented += presents() - before;
    }
    return tally;
}

void SetUpComponent(TOrvelscreen& screen) {
    screen.SetAlign(TAlign::alClient);
    screen.SetColor(0);
    screen.SetStep(10);
    screen.SetDelay(1);
    screen.FitPicture = true;
}

void BM_FrameToScreen(benchmark::State& state) {
    DisplayServer* display = TheStage().Display();
    if (!display) {
        state.SkipWithError("no display server");
        return;
    }
    auto window = display->CreateFullScreen("Screen Show", 0);
    display->Attach(window.get());
    window->Show();
    ScreenHost host(*window, EventLoop::Main(), 0);
    TOrvelscreen screen(&host);
    SetUpComponent(screen);
    Tally total;
    for (auto _ : state) {
        const Tally t = RunTransitions(screen, 1, [&] { return host.Presents(); });
        total.drawn += t.drawn;
        total.presented += t.presented;
        total.seconds += t.seconds;
        state.SetIterationTime(t.seconds);
    }
    display->Detach(window.get());

    HeadlessHost headless(kWidth, kHeight);
    TOrvelscreen offscreen(&headless);
    SetUpComponent(offscreen);
    const Tally baseline =
        RunTransitions(offscreen, int(state.iterations()), [&] { return headless.Presents(); });

    state.counters["drawn"] = total.drawn;
    state.counters["presented"] = total.presented;
    state.counters["presented_per_drawn"] = total.drawn ? double(total.presented) / total.drawn : 0;
    state.counters["presented_fps"] = total.presented / total.seconds;
    state.counters["headless_fps"] = baseline.drawn / baseline.seconds;
    state.counters["screen_vs_headless"] =
        (total.presented / total.seconds) / (baseline.drawn / baseline.seconds);
}
BENCHMARK(BM_FrameToScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A silent show of one picture with quick transitions and a long interval.
TSaverSetting ShowOf(const std::string& picture) {
    TSaverSetting settings;
    settings.Pictures = {picture};
    settings.EffectSpeed = 1;
    settings.ImageInterval = 60;
    settings.PlayMusic = false;
    return settings;
}

void BM_TimeToFirstPicture(benchmark::State& state) {
    DisplayServer* display = TheStage().Display();
    if (!display) {
        state.SkipWithError("no display server");
        return;
    }
    const bool large = state.range(0) == 1;
    std::string picture =
        large ? bench::LargePhotograph() : bench::MostDetailed(bench::Photographs());
    const bool real = !picture.empty();
    if (!real) picture = large ? bench::SyntheticJpeg(6000, 4000) : TheStage().Picture(0);
    state.SetLabel(bench::PhotoLabel(picture, real));
    const TSaverSetting settings = ShowOf(picture);
    EventLoop& loop = EventLoop::Main();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        double shown = 0;
        {
            TFullscreenForm form(*display, settings, 0, loop);
            form.Show();
            // The first frame of the first picture is presented inside its step;
            // what is queued after that step runs once it is on the screen.
            form.Runner()->Display()->OnAfterNewFrame = [&](TCustomOrvelscreen*, Bitmap&, Bitmap&) {
                if (shown == 0)
                    loop.Post([&] {
                        shown = std::chrono::duration<double>(Clock::now() - start).count();
                        loop.Quit();
                    });
            };
            loop.Run();
            form.FormClose();
        }
        state.SetIterationTime(shown);
        total += shown;
    }
    state.counters["first_picture_ms"] = 1000 * total / double(state.iterations());
    state.counters["over_first_tick"] = (total / double(state.iterations())) / 0.100;
}
BENCHMARK(BM_TimeToFirstPicture)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Seconds from a key press, posted by another thread as the display back end
// does, until the show window's loop has ended: once with the show idle on its
// first picture (the baseline), once while its first tick waits for a 40 MP
// JPEG that a worker decodes.
double KeyToExit(DisplayServer& display, const std::string& picture, bool whilePreparing) {
    const TSaverSetting settings = ShowOf(picture);
    EventLoop& loop = EventLoop::Main();
    TFullscreenForm form(display, settings, 0, loop);
    form.Show();
    std::atomic<bool> ready{false};
    Clock::time_point pressed;
    std::thread presser([&] {
        while (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (whilePreparing) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pressed = Clock::now();
        loop.PostMessage({WM_KEYDOWN, 'A', 0}, [](const TMessage&) {});
    });
    TTimer probe(loop);
    probe.SetInterval(2);
    probe.OnTimer = [&] {
        const TRunOrvelscreen& runner = *form.Runner();
        const bool wanted = whilePreparing ? runner.WaitingForPicture()
                                           : runner.NextPictureReady() && !runner.Display()->Busy();
        if (!wanted) return;
        probe.SetEnabled(false);
        ready = true;
    };
    probe.SetEnabled(true);
    loop.Run(); // until the key has closed the window
    const double latency = std::chrono::duration<double>(Clock::now() - pressed).count();
    presser.join();
    return latency;
}

void BM_KeyWhilePreparing(benchmark::State& state) {
    DisplayServer* display = TheStage().Display();
    if (!display) {
        state.SkipWithError("no display server");
        return;
    }
    static const std::string large = bench::SyntheticJpeg(8000, 5000);
    std::vector<double> idles, preparings;
    for (auto _ : state) {
        idles.push_back(KeyToExit(*display, TheStage().Picture(0), false));
        preparings.push_back(KeyToExit(*display, large, true));
    }
    bench::ReportMedianRatio(state, "idle", idles, "preparing", preparings, 1.5);
}
BENCHMARK(BM_KeyWhilePreparing)->Unit(benchmark::kMillisecond)->Iterations(9);

// CPU seconds of every thread of this process so far.
double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// CPU seconds another process has used so far (user and system), from /proc.
double ProcessSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field); // utime, stime
    return ticks / double(sysconf(_SC_CLK_TCK));
}

struct CoreShare {
    double show = 0, server = 0, presentsPerSecond = 0;
};

// The show's share of one core over `seconds` of its loop once its first
// picture stands (its transition ended, the look-ahead done): drifting with
// PanZoom, else idle. The display server's share is beside it.
CoreShare ShowShare(DisplayServer& display, const std::string& picture, bool panZoom,
                    double seconds) {
    TSaverSetting settings = ShowOf(picture);
    settings.PanZoom = panZoom;
    EventLoop& loop = EventLoop::Main();
    TFullscreenForm form(display, settings, 0, loop);
    form.Show();
    TTimer probe(loop);
    probe.SetInterval(5);
    probe.OnTimer = [&] {
        TRunOrvelscreen& runner = *form.Runner();
        if (runner.PictureTimer().Enabled() && runner.NextPictureReady() &&
            !runner.Display()->Busy()) {
            probe.SetEnabled(false);
            loop.Quit();
        }
    };
    probe.SetEnabled(true);
    loop.Run();

    TTimer end(loop);
    end.SetInterval(std::uint32_t(seconds * 1000));
    end.OnTimer = [&] { loop.Quit(); };
    const int presents = form.Host()->Presents();
    const double cpu = ProcessSeconds(), server = ProcessSeconds(TheStage().Server());
    const auto start = Clock::now();
    end.SetEnabled(true);
    loop.Run();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    CoreShare share;
    share.show = (ProcessSeconds() - cpu) / wall;
    share.server = (ProcessSeconds(TheStage().Server()) - server) / wall;
    share.presentsPerSecond = (form.Host()->Presents() - presents) / wall;
    form.FormClose();
    return share;
}

// The show's CPU while a full-screen picture drifts, against the same show
// idle on its picture, in turns. Target: drifting under 0.25 of one core.
void BM_PanZoomCpu(benchmark::State& state) {
    DisplayServer* display = TheStage().Display();
    if (!display) {
        state.SkipWithError("no display server");
        return;
    }
    std::vector<double> idle, drifting, idleServer, driftingServer, presents;
    for (auto _ : state) {
        const CoreShare still = ShowShare(*display, TheStage().Picture(0), false, 2.0);
        const CoreShare moving = ShowShare(*display, TheStage().Picture(0), true, 2.0);
        idle.push_back(still.show);
        idleServer.push_back(still.server);
        drifting.push_back(moving.show);
        driftingServer.push_back(moving.server);
        presents.push_back(moving.presentsPerSecond);
    }
    state.counters["idle_core"] = bench::Median(idle);
    state.counters["drifting_core"] = bench::Median(drifting);
    state.counters["idle_server_core"] = bench::Median(idleServer);
    state.counters["drifting_server_core"] = bench::Median(driftingServer);
    state.counters["drift_fps"] = bench::Median(presents);
    state.counters["target"] = 0.25;
}
BENCHMARK(BM_PanZoomCpu)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
