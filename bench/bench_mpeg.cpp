// Decoding cost of the MPEG decoder library: one minute of a 320 kbit/s MP3
// played through TMPEGPlayer to the PCM device. Reports CPU seconds per
// second of audio (target: at most 0.02), and, as the baseline of the same
// run, the same figure for the mpg123 program decoding the same file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "../tests/mpegdll/tone_mp3.h"
#include "music/mpeg_player.h"

using namespace orvel;

namespace {

constexpr double kAudioSeconds = 60.0;

double ProcessCpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

const fixture::TScratchFolder& Folder() {
    static fixture::TScratchFolder folder;
    static bool made = fixture::MakeToneMp3(folder, "minute.mp3", kAudioSeconds, 320);
    if (!made) std::abort();
    return folder;
}

void BM_DecodeMinuteToPcm(benchmark::State& state) {
    const auto& folder = Folder();
    TMPEGPlayer player;
    player.OutFilename = folder.File("minute.pcm");
    player.SetOutputDevice(TOutputDevice::pcmfile);
    player.LoadDecoder();
    player.SetStreamName(folder.File("minute.mp3"));
    player.Open();
    double cpu = 0, audio = 0;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds(RUSAGE_SELF);
        player.Play();
        while (!player.PlayEnded())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cpu += ProcessCpuSeconds(RUSAGE_SELF) - before;
        audio += player.GetLength() / 1000.0;
        player.TimerTick(); // notices the end, so the next Play restarts
    }
    player.Close();

    double reference = 0;
    const std::string command = "mpg123 -q -s '" + folder.File("minute.mp3") + "' > /dev/null";
    for (int i = 0; i < 3; ++i) {
        const double before = ProcessCpuSeconds(RUSAGE_CHILDREN);
        if (std::system(command.c_str()) != 0) std::abort();
        reference += ProcessCpuSeconds(RUSAGE_CHILDREN) - before;
    }
    const double ours = cpu / audio;
    const double theirs = reference / (3 * kAudioSeconds);
    state.counters["cpu_per_audio_s"] = ours;
    state.counters["mpg123_cpu_per_audio_s"] = theirs;
    state.counters["ratio_to_mpg123"] = ours / theirs;
}
BENCHMARK(BM_DecodeMinuteToPcm)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
