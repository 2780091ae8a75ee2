#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "mpegdll/tone_mp3.h"
#include "music/mpeg_player.h"
#include "sdl/media_player_sdl.h"
#include "ui/event_loop.h"

using namespace orvel;

namespace {

class SdlMediaPlayer : public testing::Test {
  protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    // Serves the main loop until `done` holds; the deadline only guards a hang.
    static bool ServeUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            EventLoop::Main().WaitForMessages(100);
            EventLoop::Main().ProcessMessages();
        }
        return true;
    }

    // Serves the loop until everything posted so far has been handled.
    static void Drain() {
        bool marker = false;
        EventLoop::Main().Post([&] { marker = true; });
        ASSERT_TRUE(ServeUntil([&] { return marker; }));
    }

    // A player whose outcomes are counted.
    std::unique_ptr<TMediaPlayer> MakePlayer() {
        auto player = CreateSdlMediaPlayer();
        player->OnOpen = [this](TMediaPlayer& sender, bool ok) {
            EXPECT_TRUE(EventLoop::Main().IsMainThread());
            EXPECT_FALSE(sender.Opening());
            (ok ? opened : refused)++;
        };
        player->OnNotify = [this](TMediaPlayer& sender) {
            EXPECT_TRUE(EventLoop::Main().IsMainThread());
            EXPECT_FALSE(sender.IsPlaying());
            ++notified;
        };
        return player;
    }

    // Opens `name` and serves the loop until the outcome arrives.
    bool OpenAndWait(TMediaPlayer& player, const std::string& name) {
        const int before = opened + refused;
        player.FileName = folder.File(name);
        player.Open();
        EXPECT_TRUE(player.Opening());
        EXPECT_FALSE(player.Play()) << "nothing plays before the open has ended";
        EXPECT_TRUE(ServeUntil([&] { return opened + refused > before; }));
        return !player.Opening() && opened + refused == before + 1 && refused == 0;
    }

    fixture::TScratchFolder folder;
    int opened = 0, refused = 0, notified = 0;
};

// A close, a new open or the player's end while a file opens cancels it: no
// late outcome, no late call. Run first, the first MIDI file of the process
// is still loading the sound font when its player goes.
TEST_F(SdlMediaPlayer, AnOpenUnderWayIsCancelledByCloseReopenOrDestruction) {
    fixture::WriteToneWav(folder.File("short.wav"), 0.2);
    fixture::WriteShortMidi(folder.File("short.mid"));
    {
        auto player = MakePlayer();
        player->FileName = folder.File("short.mid");
        player->Open();
    } // destroyed while opening
    {
        auto player = MakePlayer();
        player->FileName = folder.File("short.mid");
        player->Open();
        player->Close();
        EXPECT_FALSE(player->Opening());
        player->FileName = folder.File("short.mid");
        player->Open();
        EXPECT_TRUE(OpenAndWait(*player, "short.wav")) << "only the last open reports";
        EXPECT_EQ(opened, 1);
    }
    Drain();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(notified, 0);

    auto player = MakePlayer();
    ASSERT_TRUE(OpenAndWait(*player, "short.mid"));
    ASSERT_TRUE(player->Play());
    player.reset(); // destroyed while playing
    Drain();
    EXPECT_EQ(notified, 0);
}

TEST_F(SdlMediaPlayer, EndOfPlaybackArrivesOnTheMainLoop) {
    fixture::WriteToneWav(folder.File("short.wav"), 0.2);
    fixture::WriteShortMidi(folder.File("short.mid"));
    auto player = MakePlayer();
    // The MIDI tune twice: the second time the synthesizer is ready at once.
    for (const char* name : {"short.wav", "short.mid", "short.mid"}) {
        SCOPED_TRACE(name);
        notified = 0;
        ASSERT_TRUE(OpenAndWait(*player, name));
        ASSERT_TRUE(player->Play());
        EXPECT_TRUE(player->IsPlaying());
        ASSERT_TRUE(ServeUntil([&] { return notified > 0; }));
        Drain();
        EXPECT_EQ(notified, 1);
    }
}

TEST_F(SdlMediaPlayer, StopAndCloseBringNoNotification) {
    fixture::WriteToneWav(folder.File("long.wav"), 5);
    fixture::WriteShortMidi(folder.File("long.mid"), 0x7F);
    auto player = MakePlayer();
    for (const char* name : {"long.wav", "long.mid"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(OpenAndWait(*player, name));
        ASSERT_TRUE(player->Play());
        player->Stop();
        EXPECT_FALSE(player->IsPlaying());
        ASSERT_TRUE(player->Play());
        player->Close();
        EXPECT_FALSE(player->IsPlaying());
        Drain();
        EXPECT_EQ(notified, 0);
    }
}

// SDL's dummy driver, like some sound hardware, takes one open device at a time.
TEST_F(SdlMediaPlayer, OpensAfterAnMp3TrackHasEndedOnTheDecoderLibrary) {
    ASSERT_TRUE(fixture::MakeToneMp3(folder, "short.mp3", 0.3));
    fixture::WriteToneWav(folder.File("short.wav"), 0.2);
    TMPEGPlayer mp3;
    mp3.PathToDLL = ORVEL_BINARY_DIR;
    mp3.LoadDecoder();
    mp3.SetStreamName(folder.File("short.mp3"));
    mp3.Play();
    ASSERT_TRUE(ServeUntil([&] { return mp3.PlayEnded(); }));

    auto player = MakePlayer();
    EXPECT_TRUE(OpenAndWait(*player, "short.wav"));
    EXPECT_TRUE(player->Play());
    player->Close();
}

TEST_F(SdlMediaPlayer, FilesItCannotOpenAreRefused) {
    std::ofstream(folder.File("broken.wav")) << "not a sound";
    auto player = MakePlayer();
    int expected = 0;
    for (const char* name : {"missing.wav", "broken.wav", "missing.mid"}) {
        SCOPED_TRACE(name);
        player->FileName = folder.File(name);
        player->Open();
        ASSERT_TRUE(ServeUntil([&] { return refused > expected; }));
        ++expected;
        EXPECT_FALSE(player->Play());
        EXPECT_FALSE(player->IsPlaying());
    }
    EXPECT_EQ(opened, 0);
}

} // namespace
