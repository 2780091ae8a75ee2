/*
 * Plays a process-wide playlist track by track. SetMusicList copies the list into MusicSet and
 * resets its position, NextMusicFile picks the next entry in order or at random, and PlayMusicFile
 * hands that entry to the MPEG player for .MP3 or the media player for .WAV and .MID. Each player
 * is made on first use and carries a handler that calls PlayMusicFile with an empty name, so
 * playback chains itself until NextMusicFile yields no file. MusicSet holds the shared state, and
 * one function-local static holds the two players.
 */
#include "music/music_playlist.h"

#include <algorithm>
#include <cctype>

#include "base/random.h"
#include "music/mpeg_player.h"
#include "platform/platform.h"
#include "settings/saver_setting.h"

namespace orvel {

TMyMusicSet MusicSet;

namespace {

// The two players; they live until the process ends.
struct TMusicPlayers {
    std::unique_ptr<TMPEGPlayer> Mp3;
    std::unique_ptr<TMediaPlayer> Mci;

    ~TMusicPlayers() { Release(); }
    // Resets the MPEG player before the media player. Both the destructor at process end and
    // ReleaseMusicPlayers use it, and a second call finds both null.
    void Release() {
        try {
            Mp3.reset();
            Mci.reset();
        } catch (...) {
        }
    }
};

TMusicPlayers& Players() {
    // Built on the first call, so both players start null and are destroyed along with the other
    // statics.
    static TMusicPlayers players;
    return players;
}

// The upper-case extension of the file-name part, dot included; empty without a dot.
std::string UpperExtension(const std::string& path) {
    // Only the name after the last slash, backslash or colon is searched, so a dot in a folder
    // never counts: "dir.v2/readme" gives "" and "a/b.song.mp3" gives ".MP3".
    std::string_view name = FileNamePart(path);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot));
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

void StartBackgroundMusic() {
    // With music off or an empty list, it returns without stopping what already plays.
    if (!SaverSetting.PlayMusic || SaverSetting.Music.empty()) return;
    StopMusic();
    SetMusicList(SaverSetting.Music, SaverSetting.RandomMusic, SaverSetting.LoopMusic);
    PrepareMidi();
    PlayMusicFile("");
}

void PrepareMidi() {
    // Files is dereferenced unchecked, so SetMusicList must run first, as it does in
    // StartBackgroundMusic.
    const auto& files = *MusicSet.Files;
    if (std::none_of(files.begin(), files.end(),
                     [](const std::string& f) { return UpperExtension(f) == ".MID"; }))
        return;
    try {
        auto& mci = Players().Mci;
        if (!mci) CreateMciPlayer();
        if (mci) mci->PrepareMidi();
    } catch (...) {
    }
}

void SetMusicList(const TextList& source, bool random, bool loop) {
    // Files is made once and then overwritten in place, so later changes to source do not reach
    // the playlist.
    if (!MusicSet.Files) MusicSet.Files = std::make_unique<TextList>();
    *MusicSet.Files = source;
    MusicSet.RandomOrder = random;
    MusicSet.LoopList = loop;
    Randomize();
    MusicSet.CurrentFile.clear();
    // Setting both counters to -1 makes the next NextMusicFile start over: index 0 in order, or
    // the first of a fresh round of random draws.
    MusicSet.CurrentIndex = -1;
    MusicSet.RandomCount = -1;
}

void ClearMusic() {
    // The list is emptied but kept, so a later end notification finds nothing to play and the
    // music ends.
    if (MusicSet.Files) MusicSet.Files->clear();
    MusicSet.CurrentFile.clear();
    MusicSet.CurrentIndex = -1;
    MusicSet.RandomCount = -1;
}

void NextMusicFile() {
    MusicSet.CurrentFile.clear();
    if (!MusicSet.Files || MusicSet.Files->empty()) return;
    const auto count = static_cast<std::int32_t>(MusicSet.Files->size());
    if (MusicSet.RandomOrder) {
        // Without looping, the list size caps the draws. With 3 files, the draws at RandomCount 0,
        // 1 and 2 pick a track, and the fourth call gives -1.
        ++MusicSet.RandomCount;
        // Draws are independent: a track may repeat and another never come.
        MusicSet.CurrentIndex =
            MusicSet.LoopList || MusicSet.RandomCount < count ? Random(count) : -1;
    } else {
        MusicSet.CurrentIndex = MusicSet.CurrentIndex == -1 ? 0 : MusicSet.CurrentIndex + 1;
        // In order, with 3 files, index 2 steps to 3. That wraps to 0 when looping and otherwise
        // ends the list with -1.
        if (MusicSet.CurrentIndex >= count) MusicSet.CurrentIndex = MusicSet.LoopList ? 0 : -1;
    }
    // On -1, CurrentFile stays empty and RandomCount resets, so a later random call starts a new
    // round.
    if (MusicSet.CurrentIndex != -1)
        MusicSet.CurrentFile = (*MusicSet.Files)[static_cast<std::size_t>(MusicSet.CurrentIndex)];
    else
        MusicSet.RandomCount = -1;
}

void PlayMusicFile(const std::string& name) {
    if (name.empty()) {
        NextMusicFile();
    } else {
        // A named file replaces the playlist, and nothing follows it.
        MusicSet.CurrentFile = name;
        if (MusicSet.Files) MusicSet.Files->clear();
    }
    // A missing file starts no player, so no end handler fires and the music stops here.
    if (MusicSet.CurrentFile.empty() || !FileExists(MusicSet.CurrentFile)) return;
    const std::string ext = UpperExtension(MusicSet.CurrentFile);
    try {
        // Extensions are compared upper-cased, so ".mp3" and ".Mp3" both go to the MPEG player.
        // Any other extension plays nothing.
        if (ext == ".MP3")
            PlayMp3(MusicSet.CurrentFile);
        else if (ext == ".WAV" || ext == ".MID")
            PlayMci(MusicSet.CurrentFile);
    } catch (...) {
    }
}

void CreateMp3Player() {
    auto& mp3 = Players().Mp3;
    mp3 = std::make_unique<TMPEGPlayer>();
    mp3->Seekable = false;
    mp3->FromStream = false;
    mp3->SetPlayerPriority(TPlayPriority::Normal);
    mp3->UseTimer = true;
    mp3->SetTimerFreq(1000);
    mp3->AutoPlay = false;
    mp3->SetOutputDevice(TOutputDevice::wavemapper);
    mp3->StartPos = 0;
    mp3->EndPos = 0;
    mp3->PathToDLL.clear();
    // This handler is what chains MP3 playback: each finished track asks PlayMusicFile for the
    // next one.
    mp3->OnPlayEnd = HandleMp3End;
}

void PlayMp3(const std::string& name) {
    try {
        auto& mp3 = Players().Mp3;
        if (!mp3) {
            CreateMp3Player();
            // The decoder is loaded only when the player is made, not for every track.
            mp3->LoadDecoder();
        }
        mp3->SetStreamName(name);
        mp3->Open();
        mp3->Play();
    } catch (...) {
    }
}

void StopMp3() {
    auto& mp3 = Players().Mp3;
    if (!mp3) return;
    try {
        // Only in the player mode tested here is the track stopped and closed; in any other mode
        // the player is left alone.
        if (mp3->GetPlayerMode() == 3) {
            mp3->Stop();
            mp3->Close();
        }
    } catch (...) {
    }
}

void CreateMciPlayer() {
    auto& players = Players();
    // The platform may give no player, so each caller checks for null before use.
    players.Mci = InstalledPlatform().CreateMediaPlayer(EventLoop::Main());
    if (!players.Mci) return;
    players.Mci->OnOpen = HandleMciOpen;
    players.Mci->OnNotify = HandleMciNotify;
}

void PlayMci(const std::string& name) {
    try {
        auto& mci = Players().Mci;
        if (!mci) CreateMciPlayer();
        if (!mci) return;
        // The previous file is closed before the new name is set and opened.
        mci->Close();
        mci->FileName = name;
        mci->Open(); // HandleMciOpen starts it
    } catch (...) {
    }
}

// A file that could not open ends the music, as it brings no notification.
void HandleMciOpen(TMediaPlayer& sender, bool opened) {
    if (!opened) return;
    try {
        sender.Play();
    } catch (...) {
    }
}

void StopMci() {
    auto& mci = Players().Mci;
    if (!mci) return;
    try {
        // A track still opening is closed too, so it never starts.
        if (mci->IsPlaying() || mci->Opening()) {
            mci->Stop();
            mci->Close();
        }
    } catch (...) {
    }
}

void StopMusic() {
    try {
        StopMp3();
        StopMci();
    } catch (...) {
    }
    // CurrentFile is cleared even when stopping threw.
    MusicSet.CurrentFile.clear();
}

void HandleMp3End(TMPEGPlayer&) {
    PlayMusicFile("");
}

// Every notification advances, whatever its kind.
void HandleMciNotify(TMediaPlayer&) {
    PlayMusicFile("");
}

// These pointers do not own the players, and they are null again after ReleaseMusicPlayers.
TMPEGPlayer* Mp3Player() {
    return Players().Mp3.get();
}
TMediaPlayer* MciPlayer() {
    return Players().Mci.get();
}

void ReleaseMusicPlayers() {
    Players().Release();
}

} // namespace orvel
