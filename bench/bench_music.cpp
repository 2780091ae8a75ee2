// The music against the show, on SDL's dummy audio driver and a headless host.
//
// A key press: while the first track of a list starts, a key arrives from
// another thread 200 ms after the music was started, and the show's exit path
// (clear and stop the music, stop the transition) runs when the loop gets it.
// Its latency, from the press to the end of the exit path, is measured with a
// MIDI tune first and with an MP3 track only (the baseline): key_ratio.
//
// Frame gaps: transitions run back to back (Delay 30 ms, Step 1) while a list
// of MP3, MIDI, WAV and MIDI plays through; the longest interval between two
// frames is reported as a ratio to Delay: gap_ratio. The same show without
// music gives the machine's own longest interval: quiet_gap_ms, and the
// music's against it: gap_vs_quiet.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "../tests/mpegdll/tone_mp3.h"
#include "music/music_playlist.h"
#include "sdl/sdl_platform.h"
#include "settings/saver_setting.h"
#include "transitions/orvelscreen.h"
#include "ui/control.h"
#include "ui/event_loop.h"

namespace orvel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kDelayMs = 30;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

Bitmap Picture(int shade) {
    Bitmap b(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = b.row(y);
        for (int x = 0; x < kWidth * Bitmap::kBytesPerPixel; ++x)
            row[x] = std::uint8_t(x * 7 + y * 3 + shade);
    }
    return b;
}

// A component that runs transitions back to back and records frame intervals.
class TShow {
  public:
    TShow(EventLoop& loop) : FLoop(loop), FHost(kWidth, kHeight), FScreen(&FHost) {
        FScreen.SetAutoSize(false);
        FScreen.SetAlign(TAlign::alClient);
        FScreen.SetStyle(118);
        FScreen.SetStep(1);
        FScreen.SetDelay(kDelayMs);
        FScreen.OnBeforeNewFrame = [this](TCustomOrvelscreen*, Bitmap&, Bitmap&) {
            const Clock::time_point now = Clock::now();
            if (FCounting) FLongest = std::max(FLongest, Ms(now - FLast));
            FLast = now;
            FCounting = true;
            if (Done && Done()) FLoop.Quit();
        };
        FScreen.OnComplete = [this](TCustomOrvelscreen*) { FLoop.Post([this] { Next(); }); };
    }
    void Start() {
        FCounting = false;
        FLongest = 0;
        Next();
    }
    void Stop() {
        FStopped = true;
        FScreen.StopTransition();
    }
    double Longest() const { return FLongest; }
    std::function<bool()> Done;

  private:
    void Next() {
        if (FStopped) return;
        FScreen.Picture().setBitmap(Picture(++FShade * 40));
        FScreen.StartTransition();
    }

    EventLoop& FLoop;
    HeadlessHost FHost;
    TOrvelscreen FScreen;
    Clock::time_point FLast;
    double FLongest = 0;
    bool FCounting = false;
    bool FStopped = false;
    int FShade = 0;
};

void StartMusic(const TextList& list) {
    SaverSetting.PlayMusic = true;
    SaverSetting.RandomMusic = false;
    SaverSetting.LoopMusic = false;
    SaverSetting.Music = list;
    StartBackgroundMusic();
}

void EndMusic() {
    ClearMusic();
    StopMusic();
}

// Starts `list` under a running show and presses a key 200 ms later; returns
// the milliseconds from the press to the end of the show's exit path.
double KeyLatency(EventLoop& loop, const TextList& list) {
    TShow show(loop);
    show.Start();
    Clock::time_point pressed;
    double latency = 0;
    std::thread key([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pressed = Clock::now();
        loop.Post([&] {
            EndMusic();
            show.Stop();
            latency = Ms(Clock::now() - pressed);
            loop.Quit();
        });
    });
    StartMusic(list);
    loop.Run();
    key.join();
    loop.ProcessMessages(); // a queued next transition finds the show stopped
    return latency;
}

void BM_MusicAgainstTheShow(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EventLoop& loop = EventLoop::Main();
    loop.BindToCurrentThread();
    InstallPlatform(&TheSdlPlatform());
    fixture::TScratchFolder folder;
    if (!fixture::MakeToneMp3(folder, "tone.mp3", 1.0) ||
        !fixture::MakeToneMp3(folder, "long.mp3", 3.0)) {
        state.SkipWithError("the lame program is missing");
        return;
    }
    fixture::WriteToneWav(folder.File("tone.wav"), 0.5);
    fixture::WriteShortMidi(folder.File("a.mid"), 0x60);
    fixture::WriteShortMidi(folder.File("b.mid"), 0x60);
    fixture::WriteShortMidi(folder.File("long.mid"), 0x7F);

    double keyMp3 = 0, keyMidi = 0, gap = 0, quietGap = 0;
    for (auto _ : state) {
        keyMp3 = KeyLatency(loop, {folder.File("long.mp3")});
        // The sound font's first load is under way when this key arrives.
        keyMidi = KeyLatency(loop, {folder.File("long.mid"), folder.File("tone.wav")});

        {
            // The same show without music, for the machine's own noise.
            TShow quiet(loop);
            const auto end = Clock::now() + std::chrono::seconds(4);
            quiet.Done = [&] { return Clock::now() > end; };
            quiet.Start();
            loop.Run();
            quietGap = quiet.Longest();
            quiet.Stop();
            loop.ProcessMessages();
        }

        TShow show(loop);
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        show.Done = [&] { return MusicSet.CurrentIndex == -1 || Clock::now() > deadline; };
        show.Start();
        StartMusic({folder.File("tone.mp3"), folder.File("a.mid"), folder.File("tone.wav"),
                    folder.File("b.mid")});
        loop.Run();
        gap = show.Longest();
        show.Stop();
        EndMusic();
        loop.ProcessMessages();
    }
    ReleaseMusicPlayers();
    loop.ProcessMessages();
    state.counters["key_mp3_ms"] = keyMp3;
    state.counters["key_midi_ms"] = keyMidi;
    state.counters["key_ratio"] = keyMidi / keyMp3;
    state.counters["gap_ms"] = gap;
    state.counters["gap_ratio"] = gap / kDelayMs;
    state.counters["quiet_gap_ms"] = quietGap;
    state.counters["gap_vs_quiet"] = gap / quietGap;
}

BENCHMARK(BM_MusicAgainstTheShow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace orvel

BENCHMARK_MAIN();
