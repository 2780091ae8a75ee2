#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "mpegdll/tone_mp3.h"
#include "music/mpeg_player.h"
#include "platform/event_loop.h"
#include "platform/sdl/media_player_sdl.h"

using namespace orvel;

namespace {

// A one-track MIDI file: a single short note.
void WriteShortMidi(const std::string& path) {
    const unsigned char track[] = {0x00, 0xC0, 0x00, 0x00, 0x90, 60,   100, 0x30,
                                   0x80, 60,   0x00, 0x00, 0xFF, 0x2F, 0x00};
    std::ofstream out(path, std::ios::binary);
    const unsigned char header[] = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                                    1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, sizeof(track)};
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    out.write(reinterpret_cast<const char*>(track), sizeof(track));
}

class SdlMediaPlayer : public testing::Test {
  protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    // Serves the main loop until `done` holds; the deadline only guards a hang.
    bool ServeUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            EventLoop::Main().WaitForMessages(100);
            EventLoop::Main().ProcessMessages();
        }
        return true;
    }

    fixture::TScratchFolder folder;
};

TEST_F(SdlMediaPlayer, EndOfPlaybackArrivesOnTheMainLoop) {
    fixture::WriteToneWav(folder.File("short.wav"), 0.2);
    WriteShortMidi(folder.File("short.mid"));
    for (const char* name : {"short.wav", "short.mid"}) {
        SCOPED_TRACE(name);
        auto player = CreateSdlMediaPlayer();
        int notified = 0;
        player->OnNotify = [&](TMediaPlayer& sender) {
            EXPECT_EQ(&sender, player.get());
            EXPECT_TRUE(EventLoop::Main().IsMainThread());
            ++notified;
        };
        player->FileName = folder.File(name);
        ASSERT_TRUE(player->Open());
        ASSERT_TRUE(player->Play());
        EXPECT_TRUE(player->IsPlaying());
        ASSERT_TRUE(ServeUntil([&] { return notified > 0; }));
        EXPECT_EQ(notified, 1);
        EXPECT_FALSE(player->IsPlaying());
    }
}

TEST_F(SdlMediaPlayer, StopAndCloseBringNoNotification) {
    fixture::WriteToneWav(folder.File("long.wav"), 5);
    auto player = CreateSdlMediaPlayer();
    int notified = 0;
    player->OnNotify = [&](TMediaPlayer&) { ++notified; };
    player->FileName = folder.File("long.wav");
    ASSERT_TRUE(player->Open());
    ASSERT_TRUE(player->Play());
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    ASSERT_TRUE(player->Play());
    player->Close();
    // Anything the stop or close posted is queued before this marker.
    bool marker = false;
    EventLoop::Main().Post([&] { marker = true; });
    ASSERT_TRUE(ServeUntil([&] { return marker; }));
    EXPECT_EQ(notified, 0);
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

    auto player = CreateSdlMediaPlayer();
    player->FileName = folder.File("short.wav");
    EXPECT_TRUE(player->Open());
    EXPECT_TRUE(player->Play());
    player->Close();
}

TEST_F(SdlMediaPlayer, FilesItCannotOpenAreRefused) {
    std::ofstream(folder.File("broken.wav")) << "not a sound";
    auto player = CreateSdlMediaPlayer();
    for (const std::string& name : {folder.File("missing.wav"), folder.File("broken.wav")}) {
        player->FileName = name;
        EXPECT_FALSE(player->Open()) << name;
        EXPECT_FALSE(player->Play()) << name;
        EXPECT_FALSE(player->IsPlaying());
    }
}

} // namespace
