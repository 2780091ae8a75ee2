#pragma once
// The media player for WAV and MIDI files over SDL2_mixer. MIDI sounds through
// a General MIDI sound font: SDL_SOUNDFONTS when set, else the system's.
//
// Threads: main thread only. SDL_mixer reports the end of playback on its
// audio thread; the player posts it to the loop, so OnNotify runs on the
// main thread, and only for the playback still current there.
#include <memory>

#include "platform/event_loop.h"
#include "platform/media_player.h"

namespace orvel {

std::unique_ptr<TMediaPlayer> CreateSdlMediaPlayer(EventLoop& loop = EventLoop::Main());

} // namespace orvel
