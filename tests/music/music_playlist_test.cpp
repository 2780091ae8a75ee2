#include <gtest/gtest.h>

#include <fstream>

#include "headless/headless_platform.h"
#include "mpegdll/tone_mp3.h"
#include "music/mpeg_player.h"
#include "music/music_playlist.h"
#include "settings/saver_setting.h"
#include "standin.h"
#include "ui/event_loop.h"

using namespace orvel;

namespace {

// A media player that plays nothing and records what it was asked to do. Its
// opens end in a message posted to the loop, as the platform's do.
class TFakeMediaPlayer : public TMediaPlayer {
  public:
    // Each open bumps the generation, and the posted message checks that it still matches, so a
    // Close or a second Open before the message runs cancels the first open's report.
    void Open() override {
        FOpen.clear(), FPlaying = false;
        const int generation = ++FGeneration;
        // A name containing "unopenable" makes the open report failure;
        // AMediaFileThatCannotOpenEndsTheMusic relies on this.
        const bool ok = FileName.find("unopenable") == std::string::npos;
        EventLoop::Main().Post([this, generation, ok, name = FileName] {
            if (generation != FGeneration) return; // closed or reopened since
            // Setting the generation back to 0 is what makes Opening() false once the open has
            // been reported.
            FGeneration = 0;
            if (ok) FOpen = name;
            OnOpen(*this, ok);
        });
    }
    // Zeroing the generation makes any posted open return early, so OnOpen never fires for a
    // player closed mid-open.
    void Close() override { FOpen.clear(), FPlaying = false, FGeneration = 0; }
    bool Play() override {
        // Play succeeds only after a successful open message has run; Starts counts only
        // successful plays, because true adds 1 and false adds 0.
        FPlaying = !FOpen.empty();
        Starts += FPlaying;
        return FPlaying;
    }
    void Stop() override { FPlaying = false; }
    bool IsPlaying() const override { return FPlaying; }
    bool Opening() const override { return FGeneration != 0; }
    void PrepareMidi() override { ++Prepared; }
    // The end of playback as the platform reports it.
    void Finish() {
        FPlaying = false;
        // OnNotify is the report the playlist treats as a track end.
        OnNotify(*this);
    }

    int Starts = 0;
    int Prepared = 0;

  private:
    std::string FOpen;
    bool FPlaying = false;
    int FGeneration = 0; // of the open under way; 0: none
};

// A platform whose media player is the fake one.
class TFakePlayerPlatform final : public HeadlessPlatform {
  public:
    // The created player is owned through the returned unique_ptr; FMade points at the fixture's
    // media field, which keeps a plain pointer so tests can drive the fake.
    explicit TFakePlayerPlatform(TFakeMediaPlayer** made) : FMade(made) {}
    std::unique_ptr<TMediaPlayer> CreateMediaPlayer(EventLoop&) override {
        auto player = std::make_unique<TFakeMediaPlayer>();
        *FMade = player.get();
        return player;
    }

  private:
    TFakeMediaPlayer** FMade;
};

class MusicPlaylist : public testing::Test {
  protected:
    void SetUp() override {
        standin::Lib().Reset();
        SaverSetting = TSaverSetting{};
    }
    void TearDown() override {
        EventLoop::Main().ProcessMessages(); // nothing pending outlives the players
        ReleaseMusicPlayers();
        MusicSet = TMyMusicSet{};
    }

    // Makes a (silent) music file in the scratch folder and returns its path.
    std::string Track(const std::string& name) {
        std::ofstream(folder.File(name)) << "x";
        return folder.File(name);
    }

    // The file one of the players is playing now, or "" when none is, once
    // the messages pending have been handled.
    std::string NowPlaying() const {
        EventLoop::Main().ProcessMessages();
        if (Mp3Player() && Mp3Player()->Playing()) return Mp3Player()->StreamName();
        if (media && media->IsPlaying()) return media->FileName;
        return "";
    }

    // Ends the playing track the way its player reports an end; returns what plays next.
    std::string EndTrack() {
        // Draining first lets a pending open finish, so the playing state checked below is
        // current.
        EventLoop::Main().ProcessMessages();
        if (Mp3Player() && Mp3Player()->Playing()) {
            standin::Lib().End();
            Mp3Player()->TimerTick();
        } else if (media && media->IsPlaying()) {
            media->Finish();
        }
        return NowPlaying();
    }

    void Start(const TextList& music, bool random, bool loop) {
        SaverSetting.Music = music;
        SaverSetting.RandomMusic = random;
        SaverSetting.LoopMusic = loop;
        StartBackgroundMusic();
    }

    fixture::TScratchFolder folder;
    TFakeMediaPlayer* media = nullptr;
    // Members are built in declaration order, so the platform exists before installed takes it,
    // and installed is destroyed first.
    TFakePlayerPlatform platform{&media};
    ScopedPlatform installed{platform};
};

TEST_F(MusicPlaylist, NothingIsCreatedWithoutMusic) {
    SaverSetting.PlayMusic = false;
    // The first call has a list but PlayMusic off; the second has PlayMusic on but an empty list;
    // neither may create anything.
    Start({Track("a.mp3")}, false, false);
    SaverSetting.PlayMusic = true;
    Start({}, false, false);
    EXPECT_EQ(Mp3Player(), nullptr);
    EXPECT_EQ(MciPlayer(), nullptr);
    EXPECT_EQ(MusicSet.Files, nullptr);
}

TEST_F(MusicPlaylist, ListOrderPlaysEachTrackOnceOrWithoutEnd) {
    const TextList list = {Track("a.mp3"), Track("b.wav"), Track("c.mid")};
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "once");
        Start(list, false, loop);
        TextList played = {NowPlaying()};
        // Six ends after the first track give seven entries. With three tracks, the looped list
        // wraps twice to the first track, and the single pass yields "" after the third.
        for (int i = 0; i < 6; ++i)
            played.push_back(EndTrack());
        if (loop)
            EXPECT_EQ(played,
                      (TextList{list[0], list[1], list[2], list[0], list[1], list[2], list[0]}));
        else
            EXPECT_EQ(played, (TextList{list[0], list[1], list[2], "", "", "", ""}));
    }
}

TEST_F(MusicPlaylist, OneMp3TrackLoopsByReopeningTheStream) {
    const std::string a = Track("a.mp3");
    Start({a}, false, true);
    const auto before = standin::Calls().size();
    EXPECT_EQ(EndTrack(), a);
    EXPECT_EQ(EndTrack(), a);
    auto calls = standin::CallsSince(before);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Close"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Play(0,0,p)"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Restart"), 0);
}

TEST_F(MusicPlaylist, RandomOrderDrawsExactlyAsManyTracksAsTheListHolds) {
    const TextList list = {Track("a.wav"), Track("b.wav"), Track("c.wav")};
    Start(list, true, false);
    int played = 0;
    // The cap of 10 stops the loop if a non-looping random draw never ends.
    for (std::string now = NowPlaying(); !now.empty() && played < 10; now = EndTrack()) {
        EXPECT_NE(std::find(list.begin(), list.end(), now), list.end());
        ++played;
    }
    EXPECT_EQ(played, 3);
    // After the last draw, both the draw counter and the current index are back at -1.
    EXPECT_EQ(MusicSet.RandomCount, -1);
    EXPECT_EQ(MusicSet.CurrentIndex, -1);

    Start(list, true, true);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(EndTrack().empty()) << "a looped draw never ends";
}

TEST_F(MusicPlaylist, AMissingEntryStopsTheMusic) {
    const TextList list = {Track("a.wav"), folder.File("missing.wav"), Track("c.wav")};
    Start(list, false, false);
    EXPECT_EQ(NowPlaying(), list[0]);
    // The end of the first track meets the missing file and plays nothing; the third entry is not
    // tried.
    EXPECT_EQ(EndTrack(), "");
    EXPECT_EQ(media->Starts, 1) << "the third entry is never tried";
}

TEST_F(MusicPlaylist, ExtensionsMatchInAnyLetterCaseAndNothingElsePlays) {
    struct {
        std::string name;
        // Only .mp3, .wav and .mid, in any letter case, are expected to play; .midi, .mp2 and a
        // name without an extension play nothing.
        bool mp3, media;
    } cases[] = {
        {"one.Mp3", true, false},    {"two.wAv", false, true},   {"three.MID", false, true},
        {"four.midi", false, false}, {"five.mp2", false, false}, {"six", false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Track(c.name);
        StopMusic();
        PlayMusicFile(path);
        EventLoop::Main().ProcessMessages(); // the media player's open ends in a message
        EXPECT_EQ(Mp3Player() && Mp3Player()->Playing(), c.mp3);
        EXPECT_EQ(media && media->IsPlaying(), c.media);
        EXPECT_EQ(EndTrack(), "") << "a named file replaces the playlist";
    }
    // A folder with an .mp3 name still plays nothing.
    std::filesystem::create_directory(folder.File("folder.mp3"));
    PlayMusicFile(folder.File("folder.mp3"));
    EXPECT_EQ(NowPlaying(), "");
}

TEST_F(MusicPlaylist, LateEndNotificationsAfterClearMusicPlayNothing) {
    Start({Track("a.wav"), Track("b.mp3"), Track("c.wav")}, false, true);
    ClearMusic();
    StopMusic();
    const int starts = media->Starts;
    // An end report delivered after ClearMusic and StopMusic must not start another track.
    media->OnNotify(*media); // delivered after the stop
    EXPECT_EQ(media->Starts, starts);
    EXPECT_EQ(NowPlaying(), "");

    Start({Track("b.mp3"), Track("c.wav")}, false, true);
    ASSERT_TRUE(Mp3Player()->Playing());
    ClearMusic();
    StopMusic(); // the library reports no playing mode: the stream stays as it is
    EXPECT_EQ(EndTrack(), "");
    EXPECT_EQ(media->Starts, starts);
}

TEST_F(MusicPlaylist, StopMusicStopsAndClosesAPlayingStream) {
    Start({Track("a.mp3")}, false, false);
    // With mode 3 reported as playing, StopMusic is expected to query the mode, then stop and
    // close the stream, in that order.
    standin::Lib().Mode(3);
    const auto before = standin::Calls().size();
    StopMusic();
    EXPECT_EQ(standin::CallsSince(before),
              (std::vector<std::string>{"GetPlayerMode", "Stop", "Close"}));
    EXPECT_TRUE(MusicSet.CurrentFile.empty());
}

TEST_F(MusicPlaylist, AMediaFileThatCannotOpenEndsTheMusic) {
    Start({Track("unopenable.wav"), Track("b.wav")}, false, false);
    // The first track's open fails, which ends the music, so b.wav is never started and Starts
    // stays 0.
    EXPECT_EQ(NowPlaying(), "");
    EXPECT_EQ(media->Starts, 0);
}

TEST_F(MusicPlaylist, ATrackStillOpeningWhenTheShowClosesNeverStarts) {
    Start({Track("a.wav"), Track("b.mid")}, false, false);
    ASSERT_TRUE(media->Opening());
    ClearMusic();
    StopMusic();
    // StopMusic during the open closes the fake, which cancels the pending open message.
    EXPECT_FALSE(media->Opening());
    EXPECT_EQ(NowPlaying(), "");
    EXPECT_EQ(media->Starts, 0);
}

TEST_F(MusicPlaylist, TheMidiLoadStartsWithTheListOnlyWhenItHoldsAMidiEntry) {
    Start({Track("a.mp3"), Track("b.wav")}, false, false);
    EXPECT_EQ(MciPlayer(), nullptr) << "no media player before its first track";
    // "c.Mid" counts as a MIDI entry despite its case, so the MIDI load is prepared once, while
    // the MP3 first track plays at once.
    Start({Track("a.mp3"), Track("c.Mid")}, false, false);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->Prepared, 1);
    EXPECT_EQ(NowPlaying(), folder.File("a.mp3")) << "the load does not hold up the first track";
}

} // namespace
