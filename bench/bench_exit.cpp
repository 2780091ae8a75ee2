// From a key to the show off the screen: the built saver runs its show (/s)
// on a display server of the benchmark's own, and a key goes in as a user's
// would. The time is taken from the key to the moment no show window is left
// on the display server, mapped or not.
//
// Baseline: the show without music. Measured: the show whose MIDI tune is
// still starting (its sound font is read on the music's worker, about a
// second) when the key arrives. Target: ratio at most 1.5.
//
// unmapped_ms is the MIDI show's time to its window's unmapping, and
// process_exit_ms its time to the end of the process: the tune's start
// finishes off screen.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../tests/mpegdll/tone_mp3.h"
#include "median_ratio.h"
#include "saver_process.h"

namespace orvel::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640, kHeight = 480;

struct ExitTimes { // seconds from the key
    double toUnmapped = 0;
    double toGone = 0;
    double toProcessEnd = 0;
};

// True while a top-level window named "Screen Show" exists, mapped or not.
bool ShowWindowExists(const XDisplay& x) {
    ::Display* d = x.Connection();
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, x.Root(), &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            found = std::string(name) == "Screen Show";
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

// Starts the show of `saver`, presses a key once its first picture is on the
// screen and times its going; nothing when the show never came up.
std::optional<ExitTimes> KeyToOffScreen(const XDisplay& x, const SaverFolder& saver) {
    SaverProcess show(x, saver, {"/s"}, {"SDL_AUDIODRIVER=dummy"});
    if (!WaitUntil([&] { return x.Pixel(x.Root(), kWidth / 2, kHeight / 2) == kRed; }))
        return std::nullopt;
    const Clock::time_point pressed = Clock::now();
    const auto since = [&] {
        return std::chrono::duration<double>(Clock::now() - pressed).count();
    };
    if (!x.XDoTool({"key", "a"})) return std::nullopt;
    ExitTimes times;
    while (ShowWindowExists(x)) {
        if (times.toUnmapped == 0 && x.FindWindow("Screen Show") == 0) times.toUnmapped = since();
        if (since() > 10) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    times.toGone = since();
    if (times.toUnmapped == 0) times.toUnmapped = times.toGone;
    if (!show.WaitExit()) return std::nullopt;
    times.toProcessEnd = since();
    return times;
}

void BM_KeyWhileMidiStarts(benchmark::State& state) {
    XDisplay x(kWidth, kHeight);
    if (!x.Ok()) {
        state.SkipWithError("no display server");
        return;
    }
    x.XDoTool({"mousemove", "0", "0"}); // the pointer rests where the show will not see it move
    SaverFolder quiet;
    SaverFolder midi("PlayMusic=1", "[Music]\ntune.mid=1\n");
    fixture::WriteShortMidi(midi.Folder() + "/tune.mid", 0x7F);
    std::vector<double> quiets, midis, midiUnmaps, midiEnds;
    for (auto _ : state) {
        const std::optional<ExitTimes> a = KeyToOffScreen(x, quiet);
        const std::optional<ExitTimes> b = KeyToOffScreen(x, midi);
        if (!a || !b) {
            state.SkipWithError("the show did not come up or did not end");
            return;
        }
        quiets.push_back(a->toGone);
        midis.push_back(b->toGone);
        midiUnmaps.push_back(b->toUnmapped);
        midiEnds.push_back(b->toProcessEnd);
    }
    bench::ReportMedianRatio(state, "quiet", quiets, "midi", midis, 1.5);
    state.counters["unmapped_ms"] = 1e3 * bench::Median(midiUnmaps);
    state.counters["process_exit_ms"] = 1e3 * bench::Median(midiEnds);
}
BENCHMARK(BM_KeyWhileMidiStarts)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace orvel::test

BENCHMARK_MAIN();
