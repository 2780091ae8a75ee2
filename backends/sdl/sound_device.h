#pragma once
// Whether the machine has anywhere to send sound. Without a sound server or a
// playback device the audio library's probing fills the terminal with errors
// and gains nothing, so the back end then chooses its silent output: music
// runs its course unheard.

#include <string>

namespace orvel {

// A sound server's socket (PULSE_SERVER, or pulse/native or pipewire-0 in
// runtimeDir) or an ALSA playback device in devSnd (pcmC*D*p).
bool HasSoundOutput(const char* pulseServer, const char* runtimeDir, const std::string& devSnd);

// Chooses the silent audio output when SDL_AUDIODRIVER is unset and the
// machine has no sound output. Call before audio starts.
void SilenceAudioWithoutDevice();

} // namespace orvel
