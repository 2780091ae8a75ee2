/*
 * Plays samples through SDL2's queue on the default output device. Start initialises the audio
 * subsystem once per sink, then opens and unpauses a device for the stream's rate and channels.
 * Write queues samples; PendingFrames, SetPaused and Discard act on that queue. The destructor
 * closes the device and quits the subsystem only if this sink initialised it.
 */
#include "mpegdll/sdl_audio_sink.h"

#include <SDL.h>

TSdlAudioSink::~TSdlAudioSink() {
    CloseDevice();
    if (FAudioInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void TSdlAudioSink::CloseDevice() {
    if (FDevice != 0) SDL_CloseAudioDevice(FDevice);
    FDevice = 0;
}

bool TSdlAudioSink::Start(long rate, int channels) {
    // The subsystem is reference counted, so the saver's own SDL use is unaffected.
    if (!FAudioInitialised) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        FAudioInitialised = true;
    }
    // Any earlier device is closed, so starting again at a new rate or channel count opens a
    // matching device.
    CloseDevice();
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    // The device buffer size requested, in sample frames.
    want.samples = 4096;
    SDL_AudioSpec have{};
    FDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (FDevice == 0) return false;
    // Each frame is 2 bytes per channel. For stereo that is 4, so 8192 queued bytes read as 2048
    // pending frames.
    FFrameBytes = 2 * channels;
    // SDL opens devices paused; unpausing starts playback of whatever gets queued.
    SDL_PauseAudioDevice(FDevice, 0);
    return true;
}

bool TSdlAudioSink::Write(const int16_t* samples, size_t count) {
    if (FDevice == 0) return false;
    // count is in int16 samples, not frames, so it is multiplied only by the sample size.
    return SDL_QueueAudio(FDevice, samples, static_cast<Uint32>(count * sizeof(int16_t))) == 0;
}

int64_t TSdlAudioSink::PendingFrames() const {
    if (FDevice == 0) return 0;
    return SDL_GetQueuedAudioSize(FDevice) / FFrameBytes;
}

void TSdlAudioSink::SetPaused(bool paused) {
    if (FDevice != 0) SDL_PauseAudioDevice(FDevice, paused ? 1 : 0);
}

void TSdlAudioSink::Discard() {
    if (FDevice != 0) SDL_ClearQueuedAudio(FDevice);
}
