#include "sdl/media_player_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "os/paths.h"

namespace orvel {
namespace {

// General MIDI sound fonts of the distribution's packages, in order of preference.
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// The device is opened at exactly this format, SDL converting when the
// hardware differs, so the synthesizer made before the device can feed it.
constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kFrameBytes = kChannels * 2;

std::vector<std::string> SoundFontCandidates() {
    std::vector<std::string> fonts;
    if (const char* env = std::getenv("SDL_SOUNDFONTS")) {
        std::istringstream list(env);
        for (std::string font; std::getline(list, font, ':');)
            if (!font.empty()) fonts.push_back(font);
        return fonts;
    }
    for (const char* font : kSoundFonts)
        if (FileExists(font)) fonts.emplace_back(font);
    return fonts;
}

// The one synthesizer of the process with its sound font, loaded at the first
// need and kept: the font is large and slow to read.
class TSoundFont {
  public:
    ~TSoundFont() {
        if (FSynth) delete_fluid_synth(FSynth);
        if (FSettings) delete_fluid_settings(FSettings);
    }

    // A worker thread. Loads at the first call; null when no font loads.
    fluid_synth_t* Load() {
        std::lock_guard lock(FLock);
        if (FTried) return FSynth;
        FTried = true;
        FSettings = new_fluid_settings();
        if (!FSettings) return nullptr;
        fluid_settings_setnum(FSettings, "synth.sample-rate", kRate);
        fluid_settings_setint(FSettings, "synth.lock-memory", 0);
        // Tunes advance with the samples drawn, not with a timer of their own.
        fluid_settings_setstr(FSettings, "player.timing-source", "sample");
        FSynth = new_fluid_synth(FSettings);
        if (!FSynth) return nullptr;
        for (const auto& font : SoundFontCandidates())
            if (fluid_synth_sfload(FSynth, font.c_str(), 1) != FLUID_FAILED) return FSynth;
        delete_fluid_synth(FSynth);
        FSynth = nullptr;
        return nullptr;
    }

  private:
    std::mutex FLock;
    bool FTried = false;
    fluid_settings_t* FSettings = nullptr;
    fluid_synth_t* FSynth = nullptr;
};

// Shared so that a player still closing at process end keeps it alive.
std::shared_ptr<TSoundFont> SharedSoundFont() {
    static auto font = std::make_shared<TSoundFont>();
    return font;
}

// Runs jobs one after another on a thread of its own; the destructor runs
// what is queued and joins. The thread is SDL's own, so the per-thread state
// SDL keeps for it (its error text) goes with it.
class TJobThread {
  public:
    TJobThread() : FThread(SDL_CreateThread(&TJobThread::Main, "orvel-music", this)) {}
    ~TJobThread() {
        {
            std::lock_guard lock(FLock);
            FEnding = true;
        }
        FWake.notify_one();
        if (FThread) SDL_WaitThread(FThread, nullptr);
    }
    // Without a thread (the system refused one) the job runs at once.
    void Run(std::function<void()> job) {
        if (!FThread) {
            job();
            return;
        }
        {
            std::lock_guard lock(FLock);
            FJobs.push_back(std::move(job));
        }
        FWake.notify_one();
    }

  private:
    static int Main(void* self) {
        static_cast<TJobThread*>(self)->Serve();
        return 0;
    }
    void Serve() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(FLock);
                FWake.wait(lock, [this] { return FEnding || !FJobs.empty(); });
                if (FJobs.empty()) return;
                job = std::move(FJobs.front());
                FJobs.pop_front();
            }
            job();
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    bool FEnding = false;
    SDL_Thread* FThread; // last: started once the rest is ready
};

// What the main thread, the worker and the audio thread share for one player.
// Posted messages hold it weakly and do nothing once the player is gone.
struct TTrack {
    EventLoop* Loop = nullptr;
    std::shared_ptr<TSoundFont> Font;
    std::weak_ptr<TTrack> Self;
    TJobThread* Worker = nullptr; // valid while the player lives

    // Audio thread and worker: the generation of the playback under way; 0: none.
    std::atomic<std::uint64_t> Playing{0};

    // Worker (and the audio thread while the music hook is set).
    bool AudioInitialised = false;
    bool AudioOpen = false;
    Mix_Music* Music = nullptr;     // a file the mixer plays itself (WAV …)
    std::string MidiFile;           // a MIDI file, played by the kept synthesizer
    fluid_synth_t* Synth = nullptr; // set with MidiFile
    fluid_player_t* Midi = nullptr; // while a MIDI file plays
    std::uint64_t Current = 0;      // the playback the worker started last; 0: none

    // Main thread: empty once the player is gone.
    std::function<void(std::uint64_t, bool)> Opened;
    std::function<void(std::uint64_t)> Completed, Refused;
};

// Posts `call` to the main thread for a player that may be gone by then.
void PostToPlayer(TTrack& track, std::function<void(TTrack&)> call) {
    track.Loop->Post([weak = track.Self, call = std::move(call)] {
        if (auto alive = weak.lock()) call(*alive);
    });
}

// Worker: the end of a playback, seen by the audio thread. The device is let
// go before the main thread hears of it.
void EndPlayback(TTrack& track, std::uint64_t generation);

// The mixer has one music channel and one end hook for the whole process.
std::mutex gCurrentLock;
std::weak_ptr<TTrack> gCurrent;

// Audio thread, or the worker inside a halt: a playback of the mixer ended.
void MusicFinished() {
    std::shared_ptr<TTrack> track;
    {
        std::lock_guard lock(gCurrentLock);
        track = gCurrent.lock();
    }
    if (!track) return;
    // A stop clears the generation first, so halting brings no notification.
    const std::uint64_t generation = track->Playing.exchange(0);
    if (generation == 0) return;
    track->Worker->Run([track, generation] { EndPlayback(*track, generation); });
}

// Audio thread: draws the MIDI tune into the mixer's music buffer.
void MidiHook(void* user, Uint8* stream, int bytes) {
    auto* track = static_cast<TTrack*>(user);
    fluid_synth_write_s16(track->Synth, bytes / kFrameBytes, stream, 0, kChannels, stream, 1,
                          kChannels);
    if (fluid_player_get_status(track->Midi) != FLUID_PLAYER_DONE) return;
    const std::uint64_t generation = track->Playing.exchange(0);
    if (generation == 0) return;
    auto self = track->Self.lock();
    if (self) self->Worker->Run([self, generation] { EndPlayback(*self, generation); });
}

// --- worker steps -------------------------------------------------------------

bool OpenAudio(TTrack& track) {
    if (track.AudioOpen) return true;
    if (!track.AudioInitialised) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        track.AudioInitialised = true;
    }
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, 2048, nullptr, 0) != 0) return false;
    track.AudioOpen = true;
    return true;
}

void Halt(TTrack& track) {
    track.Playing = 0;
    track.Current = 0;
    if (!track.AudioOpen) return;
    Mix_HookMusic(nullptr, nullptr); // waits for the audio thread to leave the hook
    Mix_HaltMusic();
    if (track.Midi) {
        delete_fluid_player(track.Midi);
        track.Midi = nullptr;
        fluid_synth_system_reset(track.Synth); // no note rings on into the next tune
    }
}

void CloseTrack(TTrack& track) {
    Halt(track);
    if (track.Music) Mix_FreeMusic(track.Music);
    track.Music = nullptr;
    track.MidiFile.clear();
    track.Synth = nullptr;
    if (!track.AudioOpen) return;
    Mix_HookMusicFinished(nullptr);
    Mix_CloseAudio();
    track.AudioOpen = false;
}

bool OpenTrack(TTrack& track, const std::string& file) {
    CloseTrack(track);
    if (!FileExists(file)) return false;
    if (fluid_is_midifile(file.c_str())) {
        track.Synth = track.Font->Load();
        if (!track.Synth || !OpenAudio(track)) return false;
        track.MidiFile = file;
        return true;
    }
    if (!OpenAudio(track)) return false;
    track.Music = Mix_LoadMUS(file.c_str());
    if (!track.Music) CloseTrack(track);
    return track.Music != nullptr;
}

bool StartTrack(TTrack& track, std::uint64_t generation) {
    Halt(track);
    if (!track.MidiFile.empty()) {
        track.Midi = new_fluid_player(track.Synth);
        if (!track.Midi || fluid_player_add(track.Midi, track.MidiFile.c_str()) != FLUID_OK ||
            fluid_player_play(track.Midi) != FLUID_OK) {
            Halt(track);
            return false;
        }
        track.Playing = generation;
        track.Current = generation;
        Mix_HookMusic(&MidiHook, &track);
        return true;
    }
    if (!track.Music) return false;
    {
        std::lock_guard lock(gCurrentLock);
        gCurrent = track.Self;
    }
    track.Playing = generation;
    track.Current = generation;
    Mix_HookMusicFinished(&MusicFinished);
    if (Mix_PlayMusic(track.Music, 0) == 0) return true;
    track.Playing = 0;
    track.Current = 0;
    return false;
}

void EndPlayback(TTrack& track, std::uint64_t generation) {
    if (generation != track.Current) return; // a later call replaced that playback
    CloseTrack(track);
    PostToPlayer(track, [generation](TTrack& t) {
        if (t.Completed) t.Completed(generation);
    });
}

// --- the player ---------------------------------------------------------------

class TSdlMediaPlayer final : public TMediaPlayer {
  public:
    explicit TSdlMediaPlayer(EventLoop& loop) : FTrack(std::make_shared<TTrack>()) {
        FTrack->Loop = &loop;
        FTrack->Font = SharedSoundFont();
        FTrack->Self = FTrack;
        FTrack->Worker = &FWorker;
        FTrack->Opened = [this](std::uint64_t generation, bool ok) { Opened(generation, ok); };
        FTrack->Completed = [this](std::uint64_t generation) { Completed(generation); };
        FTrack->Refused = [this](std::uint64_t generation) {
            if (generation == FStarted) Stopped();
        };
    }
    ~TSdlMediaPlayer() override {
        FTrack->Opened = nullptr;
        FTrack->Completed = nullptr;
        FTrack->Refused = nullptr;
        FTrack->Playing = 0;
        FWorker.Run([track = FTrack] {
            CloseTrack(*track);
            if (track->AudioInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            track->AudioInitialised = false;
        });
        // FWorker's destructor runs the close and joins.
    }

    void Open() override {
        Forget();
        FState = TState::Opening;
        FOpening = ++FGeneration;
        FWorker.Run([track = FTrack, file = FileName, generation = FOpening] {
            const bool ok = OpenTrack(*track, file);
            PostToPlayer(*track, [generation, ok](TTrack& t) {
                if (t.Opened) t.Opened(generation, ok);
            });
        });
    }

    void Close() override {
        Forget();
        FWorker.Run([track = FTrack] { CloseTrack(*track); });
    }

    bool Play() override {
        if (FState != TState::Open && FState != TState::Playing) return false;
        FTrack->Playing = 0; // a playback under way ends without a notification
        FState = TState::Playing;
        FStarted = ++FGeneration;
        FWorker.Run([track = FTrack, generation = FStarted] {
            if (StartTrack(*track, generation)) return;
            PostToPlayer(*track, [generation](TTrack& t) {
                if (t.Refused) t.Refused(generation);
            });
        });
        return true;
    }

    void Stop() override {
        if (FState != TState::Playing) return;
        Stopped();
        FTrack->Playing = 0;
        FWorker.Run([track = FTrack] { Halt(*track); });
    }

    bool IsPlaying() const override { return FState == TState::Playing; }
    bool Opening() const override { return FState == TState::Opening; }

    void PrepareMidi() override {
        FWorker.Run([font = FTrack->Font] { font->Load(); });
    }

  private:
    enum class TState { Closed, Opening, Open, Playing };

    // Drops what is under way: no OnOpen or OnNotify follows for it.
    void Forget() {
        FState = TState::Closed;
        FOpening = 0;
        FStarted = 0;
        FTrack->Playing = 0;
    }
    void Stopped() {
        FState = TState::Open;
        FStarted = 0;
    }

    void Opened(std::uint64_t generation, bool ok) {
        if (generation != FOpening) return;
        FOpening = 0;
        FState = ok ? TState::Open : TState::Closed;
        if (OnOpen) OnOpen(*this, ok);
    }

    void Completed(std::uint64_t generation) {
        if (generation != FStarted) return;
        FStarted = 0;
        FState = TState::Closed; // the worker closed the file at the end
        if (OnNotify) OnNotify(*this);
    }

    std::shared_ptr<TTrack> FTrack;
    TState FState = TState::Closed;
    std::uint64_t FGeneration = 0;
    std::uint64_t FOpening = 0; // the open whose outcome is awaited; 0: none
    std::uint64_t FStarted = 0; // the playback whose end is awaited; 0: none
    TJobThread FWorker;         // last: joined first
};

} // namespace

std::unique_ptr<TMediaPlayer> CreateSdlMediaPlayer(EventLoop& loop) {
    return std::make_unique<TSdlMediaPlayer>(loop);
}

} // namespace orvel
