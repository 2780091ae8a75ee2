/*
 * Decides whether sound has anywhere to go and, when it has nowhere, points the audio library at
 * its silent driver. SilenceAudioWithoutDevice reads the environment and hands the values to
 * HasSoundOutput, so the check can be run against any paths.
 */
#include "sdl/sound_device.h"

#include <cstdlib>
#include <filesystem>

namespace orvel {

bool HasSoundOutput(const char* pulseServer, const char* runtimeDir, const std::string& devSnd) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (pulseServer && *pulseServer) return true;
    if (runtimeDir && *runtimeDir) {
        const fs::path dir(runtimeDir);
        if (fs::exists(dir / "pulse" / "native", ec) || fs::exists(dir / "pipewire-0", ec))
            return true;
    }
    // A missing or unreadable devSnd sets ec and ends the loop, which counts as no playback
    // device. A name such as pcmC0D0p, which begins with pcmC and ends in p, is a playback device.
    for (fs::directory_iterator it(devSnd, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
    }
    return false;
}

void SilenceAudioWithoutDevice() {
    if (std::getenv("SDL_AUDIODRIVER")) return;
    if (!HasSoundOutput(std::getenv("PULSE_SERVER"), std::getenv("XDG_RUNTIME_DIR"), "/dev/snd"))
        setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace orvel
