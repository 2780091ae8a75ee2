#pragma once
// The media player for WAV and MIDI files over SDL2_mixer, with MIDI played
// by one FluidSynth synthesizer whose General MIDI sound font (SDL_SOUNDFONTS
// when set, else the system's) is loaded once per process and kept.
//
// Threads. Members are called on the main thread and return at once; a
// worker of the player's own opens, loads, starts, stops, frees and closes,
// in the order the calls came. Outcomes come back as messages posted to the
// loop: OnOpen for an open, OnNotify for the end of playback (after the
// worker has let the audio device go, so an MP3 track that follows can
// sound). A message for a player that is gone, or for an open or a playback
// that a later call replaced, does nothing. Destroying the player waits for
// its worker, which finishes the step under way (a sound font still loading
// loads to the end) and closes.
#include <memory>

#include "platform/media_player.h"
#include "ui/event_loop.h"

namespace orvel {

std::unique_ptr<TMediaPlayer> CreateSdlMediaPlayer(EventLoop& loop = EventLoop::Main());

} // namespace orvel
