#pragma once
// The background music of a show: the process-wide playlist state and the
// operations that play the music list track by track, MP3 files through the
// MPEG player and WAV and MIDI files through the platform's media player.
// Every failure to start or stop a track is swallowed: a track that cannot
// start ends the music. Main thread only; the media player opens and closes
// its files on a thread of its own and reports back through the loop, so a
// large MIDI sound font never holds up the show.
#include <cstdint>
#include <memory>
#include <string>

#include "os/paths.h"
#include "platform/media_player.h"

namespace orvel {

class TMPEGPlayer;

struct TMyMusicSet {
    std::unique_ptr<TextList> Files; // private copy of the music list; null until set
    bool RandomOrder = false;
    bool LoopList = false;
    std::string CurrentFile;       // the track being started; empty when none
    std::int32_t CurrentIndex = 0; // -1: none
    std::int32_t RandomCount = 0;  // random draws since the list was set, minus one
};

extern TMyMusicSet MusicSet;

// The show window's calls: when it is shown, and when it closes (ClearMusic
// first, then StopMusic).
void StartBackgroundMusic();
void ClearMusic();
void StopMusic();

void SetMusicList(const TextList& source, bool random, bool loop);
// Plays `name`, which replaces the playlist; an empty name plays the next track.
void PlayMusicFile(const std::string& name);
void NextMusicFile();

void PlayMp3(const std::string& name);
void PlayMci(const std::string& name);
void StopMp3();
void StopMci();
void CreateMp3Player();
void CreateMciPlayer();
void HandleMp3End(TMPEGPlayer& sender);
void HandleMciNotify(TMediaPlayer& sender);
// The media player's open has ended: a file that opened starts playing.
void HandleMciOpen(TMediaPlayer& sender, bool opened);
// With a MIDI entry in the list, creates the media player and has it load
// what MIDI needs while the first tracks play.
void PrepareMidi();

// The two players, each created on first use; null before.
TMPEGPlayer* Mp3Player();
TMediaPlayer* MciPlayer();

// Frees the MPEG player and then the media player, ignoring their errors. Runs
// at process end by itself; the shell calls it earlier, while the platform's
// audio is still up.
void ReleaseMusicPlayers();

} // namespace orvel
