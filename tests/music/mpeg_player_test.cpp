#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "music/mpeg_error.h"
#include "music/mpeg_player.h"
#include "standin.h"

using namespace orvel;
using standin::Calls;
using standin::CallsSince;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Runs `call` and returns the TMPEGError it raises ("none" if it raises none).
std::pair<std::string, int> Raised(const std::function<void()>& call) {
    // Only TMPEGError is caught; any other exception passes through and fails the test.
    try {
        call();
    } catch (const TMPEGError& e) {
        return {e.what(), e.ErrorCode};
    }
    // The pair ("none", -1) cannot equal any expected pair here, since every expected code is 0 or
    // above.
    return {"none", -1};
}

class MpegPlayer : public testing::Test {
  protected:
    // Reset clears the recorded calls and configured results, which counts such as CallsSince(1)
    // rely on to skip only the "init" of loading.
    void SetUp() override { standin::Lib().Reset(); }

    // A player set up the way the playlist sets one up, loaded from the stand-in.
    void Load() {
        // UseTimer and the frequency are set before LoadDecoder; after loading, the timer exists
        // with that interval but stays disabled until Play.
        player.UseTimer = true;
        player.SetTimerFreq(1000);
        player.PathToDLL = standin::kFolder;
        player.LoadDecoder();
    }
    void LoadAndPlay() {
        Load();
        player.SetStreamName("song.mp3");
        player.Play();
    }

    TMPEGPlayer player;
};

TEST(MpegPlayerLibrary, PathToDllNamesTheFolderOfTheLibrary) {
    // A non-empty folder yields exactly one candidate: a '/' is added unless the folder already
    // ends in '/', '\\' or ':', so "music" gives "music/libmpegdll.so" and "C:" gives
    // "C:libmpegdll.so".
    struct {
        std::string path, expected;
    } cases[] = {
        {"music", "music/libmpegdll.so"},
        {"music/", "music/libmpegdll.so"},
        {"music\\", "music\\libmpegdll.so"},
        {"C:", "C:libmpegdll.so"},
    };
    for (auto& c : cases)
        EXPECT_THAT(DecoderCandidates(c.path), ElementsAre(c.expected)) << c.path;
    // An empty folder yields at least two candidates, and the last two are the file beside the
    // executable and then the bare name left to the system's library search.
    auto beside = DecoderCandidates("");
    ASSERT_GE(beside.size(), 2u);
    EXPECT_EQ(beside.back(), "libmpegdll.so") << "the system's search comes last";
    EXPECT_EQ(beside[beside.size() - 2], standin::kFolder + "/libmpegdll.so")
        << "beside the executable first";
}

TEST(MpegPlayerLibrary, LoadFailuresRaiseCodeZeroOrTheInitCode) {
    standin::Lib().Reset();
    // A missing library and a library lacking an entry point both raise code 0, while an init
    // refusal raises the init's second value, 5, as the code.
    struct {
        const char* what;
        std::string folder;
        std::function<void()> prepare;
        std::string text;
        int code;
    } cases[] = {
        {"no library", standin::kFolder + "/none", [] {}, "Can't load MPEG library", 0},
        {"an entry missing", standin::kFolder + "/partial", [] {}, "MPEG library not loaded", 0},
        {"init refuses", standin::kFolder, [] { standin::Lib().InitResult(0x100, 5); },
         "Output device failure", 5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        TMPEGPlayer player;
        player.PathToDLL = c.folder;
        EXPECT_EQ(Raised([&] { player.LoadDecoder(); }), std::make_pair(c.text, c.code));
        // Whatever the failure, the player is left unloaded and has no timer.
        EXPECT_FALSE(player.LibLoaded());
        EXPECT_EQ(player.Timer(), nullptr);
    }
    standin::Lib().Reset();
}

TEST_F(MpegPlayer, UnloadedPlayerRaisesNotLoadedButStopRaisesIncorrectMode) {
    struct {
        const char* what;
        std::function<void()> call;
        std::string text;
        int code;
    } cases[] = {
        {"Open", [&] { player.Open(); }, "MPEG library not loaded", 0},
        {"Play", [&] { player.Play(); }, "MPEG library not loaded", 0},
        {"Close", [&] { player.Close(); }, "MPEG library not loaded", 0},
        {"SetPaused", [&] { player.SetPaused(false); }, "MPEG library not loaded", 0},
        {"GetLength", [&] { player.GetLength(); }, "MPEG library not loaded", 0},
        {"Stop", [&] { player.Stop(); }, "Incorrect mode", 2},
    };
    // Every call but Stop reports the library missing with code 0; Stop reports code 2 instead, as
    // it also does after playback has ended.
    for (auto& c : cases)
        EXPECT_EQ(Raised(c.call), std::make_pair(c.text, c.code)) << c.what;
}

TEST_F(MpegPlayer, FirstStartSendsPriorityDeviceAndFlagThenTicksOnce) {
    Load();
    EXPECT_THAT(Calls(), ElementsAre("init"));
    EXPECT_FALSE(player.Timer()->Enabled());
    EXPECT_EQ(player.Timer()->Interval(), 1000u);
    standin::Lib().Position(0, 3000);
    player.SetStreamName("song.mp3");
    player.Open();
    // Open alone brings the play count to 1 and Play brings it to 2.
    EXPECT_EQ(player.PlayedXTimes(), 1);
    EXPECT_EQ(player.StreamLength(), 3000);
    player.Play();
    // The first Play sends the priority and the output device before Play itself, then asks for
    // the position once.
    EXPECT_THAT(CallsSince(1),
                ElementsAre("Open(song.mp3,0,000000,0)", "GetLength", "SetPriority(0)",
                            "SetOutputDevice(0,)", "Play(0,0,p)", "GetCurrentPos"));
    EXPECT_TRUE(player.Playing());
    EXPECT_EQ(player.PlayedXTimes(), 2);
    EXPECT_TRUE(player.Timer()->Enabled());
}

TEST_F(MpegPlayer, PlayResumesAPausedPlayerAndDoesNothingWhilePlaying) {
    LoadAndPlay();
    player.SetPaused(true);
    EXPECT_TRUE(player.Paused());
    auto before = Calls().size();
    // On a paused player Play only resumes, sending Pause(1); a second Play while already playing
    // sends nothing at all.
    player.Play();
    EXPECT_THAT(CallsSince(before), ElementsAre("Pause(1)"));
    EXPECT_FALSE(player.Paused());
    before = Calls().size();
    player.Play();
    EXPECT_THAT(CallsSince(before), IsEmpty());
}

TEST_F(MpegPlayer, PlayAfterTheEndRestartsWithoutResendingTheSetUp) {
    LoadAndPlay();
    standin::Lib().End();
    player.TimerTick(); // no OnPlayEnd handler: the flag stays set
    EXPECT_FALSE(player.Playing());
    EXPECT_TRUE(player.PlayEnded());
    EXPECT_FALSE(player.Timer()->Enabled());
    // Once playback has ended, Stop is refused with code 2, just as when nothing was ever started.
    EXPECT_EQ(Raised([&] { player.Stop(); }), std::make_pair(std::string("Incorrect mode"), 2));
    auto before = Calls().size();
    player.Play();
    // The stream is still open, so Play sends only Restart and a position poll, without the
    // priority and device set-up, and the count goes from 2 to 3.
    EXPECT_THAT(CallsSince(before), ElementsAre("Restart", "GetCurrentPos"));
    EXPECT_FALSE(player.PlayEnded());
    EXPECT_EQ(player.PlayedXTimes(), 3);
    // After a Stop too.
    player.Stop();
    before = Calls().size();
    player.Play();
    EXPECT_THAT(CallsSince(before), ElementsAre("Restart", "GetCurrentPos"));
}

TEST_F(MpegPlayer, NewStreamNameClosesTheOpenStreamAtOnce) {
    LoadAndPlay();
    auto before = Calls().size();
    // Naming a new stream closes the current one at once, clears the opened and playing flags and
    // resets the play count to 0.
    player.SetStreamName("next.mp3");
    EXPECT_THAT(CallsSince(before), ElementsAre("Close"));
    EXPECT_FALSE(player.Opened());
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.PlayedXTimes(), 0);
}

TEST_F(MpegPlayer, PauseRulesWhenNotPlaying) {
    Load();
    player.SetPaused(false); // a resume request is accepted silently
    EXPECT_FALSE(player.Paused());
    // Pausing or restarting a player that is not playing raises code 2, and neither call reaches
    // the library.
    EXPECT_EQ(Raised([&] { player.SetPaused(true); }),
              std::make_pair(std::string("Incorrect mode"), 2));
    EXPECT_EQ(Raised([&] { player.Restart(); }), std::make_pair(std::string("Incorrect mode"), 2));
    EXPECT_THAT(CallsSince(1), IsEmpty());
}

TEST_F(MpegPlayer, OutputDeviceNeedsAFileNameFirst) {
    // Choosing pcmfile with no OutFilename is ignored and the device stays wavemapper; once a name
    // is set the choice holds, as device number 2, which SetOutputDevice later receives along with
    // the name.
    player.SetOutputDevice(TOutputDevice::pcmfile);
    EXPECT_EQ(player.OutputDevice(), TOutputDevice::wavemapper);
    player.OutFilename = "out.pcm";
    player.SetOutputDevice(TOutputDevice::pcmfile);
    EXPECT_EQ(player.OutputDevice(), TOutputDevice::pcmfile);
    EXPECT_EQ(player.DeviceNumber(), 2);
    LoadAndPlay();
    EXPECT_THAT(Calls(), testing::Contains("SetOutputDevice(2,out.pcm)"));
}

TEST_F(MpegPlayer, PriorityTableAndImmediateSetting) {
    const std::pair<TPlayPriority, int> table[] = {
        {TPlayPriority::Idle, -15},       {TPlayPriority::Lowest, -2},
        {TPlayPriority::BelowNormal, -1}, {TPlayPriority::Normal, 0},
        {TPlayPriority::AboveNormal, 1},  {TPlayPriority::Highest, 2},
        {TPlayPriority::TimeCritical, 15}};
    // While unloaded the priority is only stored and its number looked up; once loaded, the same
    // setter sends SetPriority at once.
    for (auto [priority, value] : table) {
        player.SetPlayerPriority(priority); // unloaded: stored only
        EXPECT_EQ(player.PriorityValue(), value);
        EXPECT_EQ(player.PlayerPriority(), priority);
    }
    Load();
    player.SetPlayerPriority(TPlayPriority::Idle);
    EXPECT_THAT(CallsSince(1), ElementsAre("SetPriority(-15)"));
}

TEST_F(MpegPlayer, TimerFreqZeroMeansNoPollingAndNoEnd) {
    player.UseTimer = true;
    // A frequency of 0 turns UseTimer off, so Play neither enables the timer nor polls, and an end
    // reported by the library reaches no OnPlayEnd handler.
    player.SetTimerFreq(0);
    EXPECT_FALSE(player.UseTimer);
    player.PathToDLL = standin::kFolder;
    player.LoadDecoder();
    int ends = 0;
    player.OnPlayEnd = [&](TMPEGPlayer&) { ++ends; };
    player.SetStreamName("song.mp3");
    player.Play();
    EXPECT_EQ(player.Timer()->Interval(), 0u);
    EXPECT_FALSE(player.Timer()->Enabled());
    EXPECT_THAT(Calls(), testing::Not(testing::Contains("GetCurrentPos")));
    standin::Lib().End();
    EXPECT_EQ(ends, 0);
}

TEST_F(MpegPlayer, PositionAboveTheLengthIsReportedAsZero) {
    std::vector<std::pair<int, int>> updates;
    player.OnPosUpdate = [&](int pos, int len) { updates.emplace_back(pos, len); };
    standin::Lib().Position(500, 1000);
    LoadAndPlay();
    // A position of 1001 above a length of 1000 is reported as (0, 1000); the earlier update (500,
    // 1000) came from the poll inside Play.
    standin::Lib().Position(1001, 1000);
    player.TimerTick();
    EXPECT_THAT(updates, ElementsAre(std::make_pair(500, 1000), std::make_pair(0, 1000)));
}

TEST_F(MpegPlayer, EndHandlerCanStartTheNextStreamFromTheTick) {
    LoadAndPlay();
    int ends = 0;
    player.OnPlayEnd = [&](TMPEGPlayer& sender) {
        ++ends;
        // By the time the handler runs the ended flag is cleared and playing is false, so the
        // handler may open and play the next stream.
        EXPECT_FALSE(sender.PlayEnded());
        EXPECT_FALSE(sender.Playing());
        sender.SetStreamName("next.mp3");
        sender.Open();
        sender.Play();
    };
    standin::Lib().End();
    auto before = Calls().size();
    player.TimerTick();
    EXPECT_EQ(ends, 1);
    // The tick's own poll comes first, then the whole first-start sequence for next.mp3 ending
    // with its poll, after which the timer is enabled again.
    EXPECT_THAT(CallsSince(before),
                ElementsAre("GetCurrentPos", "Close", "Open(next.mp3,0,000000,0)", "GetLength",
                            "SetPriority(0)", "SetOutputDevice(0,)", "Play(0,0,p)",
                            "GetCurrentPos"));
    EXPECT_TRUE(player.Playing());
    EXPECT_TRUE(player.Timer()->Enabled());
}

TEST_F(MpegPlayer, LibraryErrorsReachTheCallerWithTheirCodes) {
    Load();
    EXPECT_EQ(Raised([&] { player.Open(); }),
              std::make_pair(std::string("Can't play non-specified stream"), 254));
    player.SetStreamName("song.mp3");

    // Fail makes the named entry fail with that code, and the error text follows the code; setting
    // it back to 0 is used to end the failure.
    standin::Lib().Fail("Open", 3);
    EXPECT_EQ(Raised([&] { player.Open(); }), std::make_pair(std::string("Input stream error"), 3));
    EXPECT_FALSE(player.Opened());
    standin::Lib().Fail("Open", 0);

    standin::Lib().Fail("Play", 5);
    EXPECT_EQ(Raised([&] { player.Play(); }),
              std::make_pair(std::string("Output device failure"), 5));
    EXPECT_FALSE(player.Playing());
    EXPECT_TRUE(player.Opened()) << "flags of earlier steps stay set";
    standin::Lib().Fail("Play", 0);

    // "Play" refusing while LastError says 0 raises code 0.
    standin::Lib().PlayResult(1);
    EXPECT_EQ(Raised([&] { player.Play(); }),
              std::make_pair(std::string("MPEG library not loaded"), 0));
    standin::Lib().PlayResult(0);

    // Codes are kept to their low byte: 300 comes back as 44.
    standin::Lib().Fail("Play", 300);
    EXPECT_EQ(Raised([&] { player.Play(); }).second, 300 & 0xff);
}

TEST_F(MpegPlayer, NamesTooLongForTheirBuffersAreRefused) {
    Load();
    // A 512-character stream name is refused with code 3 while 511 is accepted; a 260-character
    // output name is refused with code 5 before SetOutputDevice is sent.
    player.SetStreamName(std::string(512, 'a'));
    EXPECT_EQ(Raised([&] { player.Open(); }).second, 3);
    player.SetStreamName(std::string(511, 'a'));
    player.Open();
    player.OutFilename = std::string(260, 'b');
    EXPECT_EQ(Raised([&] { player.Play(); }).second, 5);
    EXPECT_THAT(Calls(), testing::Not(testing::Contains(testing::HasSubstr("SetOutputDevice"))));
}

TEST_F(MpegPlayer, AutoPlayStartsOnce) {
    Load();
    player.AutoPlay = true;
    player.SetStreamName("song.mp3");
    // With AutoPlay set, the play count reaches 2 and no Restart is sent, so the stream is not
    // started a second time.
    player.Play();
    EXPECT_EQ(player.PlayedXTimes(), 2);
    EXPECT_THAT(Calls(), testing::Not(testing::Contains("Restart")));
}

TEST_F(MpegPlayer, StreamModeWithoutHandlersGivesTheDefaults) {
    Load();
    player.FromStream = true;
    // In stream mode Open passes no file name, and with no handlers ExerciseStream reports the
    // player's default answer to each stream callback.
    player.Open();
    EXPECT_THAT(CallsSince(1), ElementsAre("Open(null,1,pppppp,p)", "GetLength"));
    EXPECT_STREQ(standin::Lib().ExerciseStream(),
                 "nonseekable=7 context=0 restart=0 read=0 seek=-1 size=-1");
}

TEST_F(MpegPlayer, StreamModeCallsTheEventHandlers) {
    Load();
    player.FromStream = true;
    int token = 0;
    std::string seen;
    player.OnOpenStream = [&](bool& nonseekable, void*& context) {
        nonseekable = true;
        context = &token;
    };
    player.OnRestartStream = [&](void* context, bool& res) { res = context == &token; };
    player.OnReadStream = [&](void* context, void*, int want, int& got, bool& res) {
        got = want;
        res = true;
    };
    player.OnSeekStream = [&](void*, int numbytes, int method, int& res) {
        res = numbytes + method;
    };
    player.OnGetStreamSize = [&](void*, int& res) { res = 1234; };
    player.OnCloseStream = [&](void* context) { seen += context == &token ? "closed" : "?"; };
    player.Open();
    EXPECT_STREQ(standin::Lib().ExerciseStream(),
                 "nonseekable=1 context=p restart=1 read=1 seek=10 size=1234");
    EXPECT_EQ(seen, "closed");
}

} // namespace
