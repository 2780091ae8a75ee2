#include "platform/sdl/media_player_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>

#include "platform/paths.h"

namespace orvel {
namespace {

// General MIDI sound fonts of the distribution's packages, in order of preference.
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// What the mixer's end hook needs to reach the player that started playback.
struct TPlayback {
    EventLoop* Loop = nullptr;
    std::atomic<std::uint64_t> Playing{0}; // generation of the playback under way; 0: none
    std::uint64_t Started = 0;             // main thread: generation of the last start
    std::function<void()> Completed;       // main thread; empty once the player is gone
};

// The mixer has one music channel and one end hook for the whole process.
std::mutex gCurrentLock;
std::shared_ptr<TPlayback> gCurrent;

void MusicFinished() {
    std::shared_ptr<TPlayback> playback;
    {
        std::lock_guard lock(gCurrentLock);
        playback = gCurrent;
    }
    if (!playback) return;
    // A stop clears the generation first, so halting brings no notification.
    const std::uint64_t generation = playback->Playing.exchange(0);
    if (generation == 0) return;
    std::weak_ptr<TPlayback> weak = playback;
    playback->Loop->Post([weak, generation] {
        auto alive = weak.lock();
        if (!alive || !alive->Completed || alive->Started != generation) return;
        alive->Completed();
    });
}

void UseSoundFont() {
    if (std::getenv("SDL_SOUNDFONTS")) return;
    for (const char* font : kSoundFonts) {
        if (FileExists(font)) {
            Mix_SetSoundFonts(font);
            return;
        }
    }
}

class TSdlMediaPlayer final : public TMediaPlayer {
  public:
    explicit TSdlMediaPlayer(EventLoop& loop) : FPlayback(std::make_shared<TPlayback>()) {
        FPlayback->Loop = &loop;
        FPlayback->Completed = [this] { Completed(); };
    }
    ~TSdlMediaPlayer() override {
        Close();
        FPlayback->Completed = nullptr;
        if (FAudioInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open() override {
        Close();
        if (!OpenAudio()) return false;
        FMusic = Mix_LoadMUS(FileName.c_str());
        if (!FMusic) CloseAudio();
        return FMusic != nullptr;
    }

    void Close() override {
        Stop();
        if (FMusic) Mix_FreeMusic(FMusic);
        FMusic = nullptr;
        CloseAudio();
    }

    bool Play() override {
        if (!FMusic) return false;
        Stop();
        {
            std::lock_guard lock(gCurrentLock);
            gCurrent = FPlayback;
        }
        FPlayback->Started = ++FGeneration;
        FPlayback->Playing = FGeneration;
        Mix_HookMusicFinished(&MusicFinished);
        if (Mix_PlayMusic(FMusic, 0) == 0) return true;
        FPlayback->Playing = 0;
        return false;
    }

    void Stop() override {
        FPlayback->Playing = 0;
        if (FAudioOpen && Mix_PlayingMusic()) Mix_HaltMusic();
    }

    bool IsPlaying() const override { return FAudioOpen && FMusic && FPlayback->Playing != 0; }

    // Main thread, from the posted end notification.
    void Completed() {
        // The device is let go at once, so an MP3 track that follows can sound.
        if (FMusic) Mix_FreeMusic(FMusic);
        FMusic = nullptr;
        CloseAudio();
        if (OnNotify) OnNotify(*this);
    }

  private:
    bool OpenAudio() {
        if (FAudioOpen) return true;
        if (!FAudioInitialised) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
            FAudioInitialised = true;
        }
        UseSoundFont();
        Mix_Init(MIX_INIT_MID);
        if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) return false;
        FAudioOpen = true;
        return true;
    }

    void CloseAudio() {
        if (!FAudioOpen) return;
        Mix_HookMusicFinished(nullptr);
        Mix_CloseAudio();
        FAudioOpen = false;
    }

    std::shared_ptr<TPlayback> FPlayback;
    Mix_Music* FMusic = nullptr;
    std::uint64_t FGeneration = 0;
    bool FAudioInitialised = false;
    bool FAudioOpen = false;
};

} // namespace

std::unique_ptr<TMediaPlayer> CreateSdlMediaPlayer(EventLoop& loop) {
    return std::make_unique<TSdlMediaPlayer>(loop);
}

} // namespace orvel
