/*
 * Tests an MPEG audio decoding library through its C entry points, loaded with dlopen and bound by
 * name with dlsym. A 1.5-second MP3 tone is made once per suite and decoded by mpg123 as a
 * reference; the library writes its output to a PCM file through its PCM-file device, and that
 * must equal the reference or correlate above 0.999. The library keeps one open stream at a time,
 * so each test begins with Close and loops close before their next Open. Streams are opened from a
 * file or from memory through six callbacks, and failures are checked through LastError's codes.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "mpegdll/mpeg_contract.h"
#include "mpegdll/tone_mp3.h"

using namespace mpeg;
using fixture::ReadSamples;

namespace {

// The library's entries, bound by name the way the player binds them.
struct TEntries {
    void* Handle = nullptr;
    MpegInitFn init;
    MpegOpenFn Open;
    MpegPauseFn Pause;
    MpegRestartFn Restart;
    MpegStopFn Stop;
    MpegSetPriorityFn SetPriority;
    MpegSetOutputDeviceFn SetOutputDevice;
    MpegPlayFn Play;
    MpegCloseFn Close;
    MpegGetPlayerModeFn GetPlayerMode;
    MpegGetCurrentPosFn GetCurrentPos;
    MpegGetLengthFn GetLength;
    MpegGetFrequencyFn GetFrequency;
    MpegSeekFn Seek;
    MpegLastErrorFn LastError;

    // A missing entry aborts the whole run, since every test calls through these pointers.
    template <typename T> void Bind(T& entry, const char* name) {
        entry = reinterpret_cast<T>(dlsym(Handle, name));
        if (!entry) std::abort();
    }
    TEntries() {
        // RTLD_NOW resolves all of the library's symbols at load time, so an unresolved dependency
        // fails here rather than at a later call.
        Handle = dlopen(ORVEL_BINARY_DIR "/libmpegdll.so", RTLD_NOW);
        if (!Handle) std::abort();
        // Every name listed in kEntryNames must be exported before any is bound.
        for (const char* name : kEntryNames)
            if (!dlsym(Handle, name)) std::abort();
        Bind(init, "init");
        Bind(Open, "Open");
        Bind(Pause, "Pause");
        Bind(Restart, "Restart");
        Bind(Stop, "Stop");
        Bind(SetPriority, "SetPriority");
        Bind(SetOutputDevice, "SetOutputDevice");
        Bind(Play, "Play");
        Bind(Close, "Close");
        Bind(GetPlayerMode, "GetPlayerMode");
        Bind(GetCurrentPos, "GetCurrentPos");
        Bind(GetLength, "GetLength");
        Bind(GetFrequency, "GetFrequency");
        Bind(Seek, "Seek");
        Bind(LastError, "LastError");
    }
};

// A function-local static: the library is loaded on the first call and shared by every test after
// it.
TEntries& Lib() {
    static TEntries entries;
    return entries;
}

// Waits for the library to raise the end flag; the deadline only guards a hang.
bool WaitForEnd(uint8_t& flag, std::chrono::seconds limit = std::chrono::seconds(30)) {
    // The deadline only ends the wait; the flag itself decides the result.
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The library raises the flag from its own thread, so it is read through atomic_ref rather
    // than as a plain byte.
    while (!std::atomic_ref<uint8_t>(flag).load()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The sums use no means, so this is the cosine of the angle between the two signals: 1 for
// identical shapes. It reads a.size() samples from both, which ExpectSameSound guarantees are
// equal.
double Correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

// Sizes must match exactly; the correlation test runs only when the samples are not identical.
void ExpectSameSound(const std::vector<int16_t>& ours, const std::vector<int16_t>& reference) {
    ASSERT_EQ(ours.size(), reference.size());
    if (ours != reference) {
        EXPECT_GT(Correlation(ours, reference), 0.999);
    }
}

// An in-memory stream behind the six callbacks.
struct TMemoryStream {
    // Pos is the read position, kept within 0..Bytes.size() by ReadCb and SeekCb.
    std::vector<char> Bytes;
    size_t Pos = 0;
    // Reported to the library at open; Restarts and Closes count the callback calls made.
    bool Nonseekable = false;
    int Restarts = 0;
    int Closes = 0;
};

// The user pointer passed last to Open becomes the context that each later callback receives.
void OpenCb(void* user, MpegBool* nonseekable, void** context) {
    auto* s = static_cast<TMemoryStream*>(user);
    *nonseekable = s->Nonseekable;
    *context = s;
}
void CloseCb(void*, void* context) {
    static_cast<TMemoryStream*>(context)->Closes++;
}
// Rewinds to the start and reports success through res.
void RestartCb(void*, void* context, MpegBool* res) {
    auto* s = static_cast<TMemoryStream*>(context);
    s->Pos = 0;
    s->Restarts++;
    *res = 1;
}
// Copies at most what is left; at the end it reports success with zero bytes read.
void ReadCb(void*, void* context, void* buffer, int32_t want, int32_t* got, MpegBool* res) {
    auto* s = static_cast<TMemoryStream*>(context);
    size_t n = std::min<size_t>(want, s->Bytes.size() - s->Pos);
    std::memcpy(buffer, s->Bytes.data() + s->Pos, n);
    s->Pos += n;
    *got = static_cast<int32_t>(n);
    *res = 1;
}
// Method 0 counts from the start, 1 from the current position and any other value from the end.
// For 1000 bytes at position 300, method 1 with offset -400 reaches -100: res is -1 and Pos is
// unchanged.
void SeekCb(void*, void* context, int32_t offset, int32_t method, int32_t* res) {
    auto* s = static_cast<TMemoryStream*>(context);
    long base = method == 0 ? 0 : method == 1 ? long(s->Pos) : long(s->Bytes.size());
    long to = base + offset;
    if (to < 0 || to > long(s->Bytes.size())) {
        *res = -1;
        return;
    }
    s->Pos = size_t(to);
    *res = int32_t(to);
}
void SizeCb(void*, void* context, int32_t* res) {
    *res = int32_t(static_cast<TMemoryStream*>(context)->Bytes.size());
}

// A file source needs no callbacks or user pointer, so all of them are null.
int32_t OpenFile(const std::string& name) {
    return Lib().Open(name.c_str(), kSourceFile, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
}

class DecoderLibrary : public ::testing::Test {
  protected:
    // SDL's dummy audio driver lets the default device play without sound hardware.
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Static members are shared by the whole suite, so the folder is allocated here and
        // deleted in TearDownTestSuite.
        folder = new fixture::TScratchFolder;
        ASSERT_TRUE(fixture::MakeToneMp3(*folder, "tone.mp3", 1.5)) << "the lame encoder is needed";
        // "-s" makes mpg123 write raw samples to standard output, redirected here into the
        // reference file.
        std::string command = "mpg123 -q -s '" + folder->File("tone.mp3") + "' > '" +
                              folder->File("reference.raw") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << "the mpg123 program is needed";
        // Only the low byte of init's result is compared with 1.
        ASSERT_EQ(Lib().init() & 0xff, 1);
    }
    static void TearDownTestSuite() {
        Lib().Close();
        delete folder;
    }
    // Closes whatever an earlier test left open, so each test's Open starts from nothing.
    void SetUp() override { Lib().Close(); }

    std::string Mp3() const { return folder->File("tone.mp3"); }
    std::string Pcm() const { return folder->File("out.pcm"); }
    std::vector<int16_t> Reference() const { return ReadSamples(folder->File("reference.raw")); }

    // Plays the open stream to the PCM file and waits for its end.
    std::vector<int16_t> PlayToPcm(int32_t start = 0, int32_t end = 0) {
        // start and end are in milliseconds; 0 for both plays the whole stream.
        EXPECT_EQ(Lib().SetOutputDevice(kDevicePcmFile, Pcm().c_str()), 0);
        uint8_t ended = 0;
        EXPECT_EQ(Lib().Play(start, end, &ended), 0) << Lib().LastError();
        EXPECT_TRUE(WaitForEnd(ended));
        return ReadSamples(Pcm());
    }

    // After an end: Play again from the start, then Restart; returns the last pass.
    std::vector<int16_t> PlayAgainThenRestart() {
        uint8_t ended = 0;
        EXPECT_EQ(Lib().Play(0, 0, &ended), 0);
        EXPECT_TRUE(WaitForEnd(ended));
        // Cleared so that the wait sees the flag raised by Restart rather than by the Play before
        // it.
        ended = 0;
        // Restart writes the flag given to the last Play.
        EXPECT_EQ(Lib().Restart(), 0);
        EXPECT_TRUE(WaitForEnd(ended));
        return ReadSamples(Pcm());
    }

    static fixture::TScratchFolder* folder;
};
fixture::TScratchFolder* DecoderLibrary::folder = nullptr;

TEST_F(DecoderLibrary, FileDecodesLikeTheReferenceDecoder) {
    ASSERT_EQ(OpenFile(Mp3()), 0);
    EXPECT_EQ(Lib().GetFrequency(), 44100);
    // GetLength is in milliseconds: about 1500 for the 1.5-second tone, within 50.
    EXPECT_NEAR(Lib().GetLength(), 1500, 50);
    EXPECT_EQ(Lib().GetPlayerMode(), kModeStopped);

    ExpectSameSound(PlayToPcm(), Reference());
    // After the end the position stays near the stream's end and the mode returns to stopped.
    EXPECT_NEAR(Lib().GetCurrentPos(), 1500, 50);
    EXPECT_EQ(Lib().GetPlayerMode(), kModeStopped);
}

// A picture for a cover-art tag: a GIF header and a body of 40 KB, so the
// tag in front of the first frame is large.
void WriteCover(const std::string& path) {
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9',  'a',  1,    0,    1,    0,    0x80, 0,
                                 0,   0,   0,   0,   0xff, 0xff, 0xff, 0x2c, 0,    0,    0,    0,
                                 1,   0,   1,   0,   0,    2,    2,    0x44, 0x01, 0x00, 0x3b};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(gif), sizeof(gif));
    // 40000 zero bytes pad the picture, so the first audio frame lies far into the file.
    out << std::string(40000, '\0');
}

// How far apart two decodings of the same length are: the largest difference
// and the number of samples that differ at all.
struct TDifference {
    int Largest = 0;
    size_t Samples = 0;
};
// Reads a.size() samples from both; the caller asserts equal sizes first.
TDifference Compare(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    TDifference d;
    for (size_t i = 0; i < a.size(); ++i) {
        const int step = std::abs(int(a[i]) - int(b[i]));
        d.Largest = std::max(d.Largest, step);
        d.Samples += step != 0;
    }
    return d;
}

TEST_F(DecoderLibrary, FormatsDecodeLikeTheReferenceDecoder) {
    WriteCover(folder->File("cover.gif"));
    const struct {
        const char* name;
        std::string options;
        int32_t rate;
        int tolerance;
    } cases[] = {
        // Neither side resamples: both play the stream at its own 22.05 kHz
        // (the rate and the sample count are checked). The library scans the
        // whole file for its exact length and rewinds before playing; after
        // that rewind the synthesis filter of a single-channel stream starts
        // from another point of its ring buffer, so its floating-point sums
        // round differently and a handful of samples land one step
        // apart. The rounding error of those sums is far below half a step,
        // so one step, on few samples, bounds it.
        {"mono-22k.mp3", "-m m --resample 22.05 -b 64", 22050, 1},
        {"48k.mp3", "--resample 48 -b 192", 48000, 0},
        {"vbr.mp3", "-V 2", 44100, 0},
        {"mpeg25-8k.mp3", "--resample 8 -b 16", 8000, 0},
        {"id3v2-cover.mp3",
         "-b 128 --add-id3v2 --tt Tone --ta Orvel --ti '" + folder->File("cover.gif") + "'", 44100,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each MP3 is one second long, encoded by lame with the case's options.
        ASSERT_TRUE(fixture::MakeMp3(*folder, c.name, 1.0, c.options));
        const std::string reference = folder->File(std::string(c.name) + ".raw");
        const std::string command =
            "mpg123 -q -s '" + folder->File(c.name) + "' > '" + reference + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_EQ(OpenFile(folder->File(c.name)), 0) << Lib().LastError();
        EXPECT_EQ(Lib().GetFrequency(), c.rate);
        const auto ours = PlayToPcm();
        const auto theirs = ReadSamples(reference);
        ASSERT_EQ(ours.size(), theirs.size());
        const TDifference d = Compare(ours, theirs);
        EXPECT_LE(d.Largest, c.tolerance);
        // At most one sample in a thousand may differ at all.
        EXPECT_LE(d.Samples, ours.size() / 1000);
        // Closed before the next case opens another file, since SetUp runs only once for the whole
        // loop.
        Lib().Close();
    }
}

TEST_F(DecoderLibrary, RestartPlaysTheWholeStreamAgain) {
    ASSERT_EQ(OpenFile(Mp3()), 0);
    PlayToPcm();
    // Removed so that the samples read afterwards come only from the later passes.
    std::filesystem::remove(Pcm());
    ExpectSameSound(PlayAgainThenRestart(), Reference());
}

TEST_F(DecoderLibrary, StartAndEndPositionsCutTheStream) {
    ASSERT_EQ(OpenFile(Mp3()), 0);
    auto part = PlayToPcm(500, 1000);
    auto reference = Reference();
    // 500 ms at 44100 Hz is 22050 frames, times two channels gives 44100 samples; 1000 ms gives
    // 88200.
    const size_t from = 500 * 44100 / 1000 * 2, to = 1000 * 44100 / 1000 * 2;
    ExpectSameSound(part, std::vector<int16_t>(reference.begin() + from, reference.begin() + to));
}

TEST_F(DecoderLibrary, CallbackStreamsDecodeLikeTheFile) {
    // The same bytes are played as a seekable stream and as a non-seekable one.
    for (bool nonseekable : {false, true}) {
        SCOPED_TRACE(nonseekable ? "non-seekable" : "seekable");
        TMemoryStream stream;
        std::ifstream in(Mp3(), std::ios::binary);
        stream.Bytes.assign(std::istreambuf_iterator<char>(in), {});
        stream.Nonseekable = nonseekable;
        ASSERT_EQ(Lib().Open(nullptr, kSourceStream, OpenCb, CloseCb, RestartCb, ReadCb, SeekCb,
                             SizeCb, &stream),
                  0)
            << Lib().LastError();
        ExpectSameSound(PlayToPcm(), Reference());
        ExpectSameSound(PlayAgainThenRestart(), Reference());
        // Only the non-seekable stream calls the restart callback, once for the second Play and
        // once for Restart.
        EXPECT_EQ(stream.Restarts, nonseekable ? 2 : 0);
        Lib().Close();
        // Close calls the close callback exactly once.
        EXPECT_EQ(stream.Closes, 1);
    }
}

// Each failing call must return non-zero and leave the matching code in LastError.
TEST_F(DecoderLibrary, FailuresReportTheirCodes) {
    std::string garbage = folder->File("garbage.mp3");
    // 4096 bytes of 'x' contain no MPEG frame header.
    std::ofstream(garbage) << std::string(4096, 'x');
    uint8_t ended = 0;
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t code;
    } cases[] = {
        {"play with nothing open", [&] { return Lib().Play(0, 0, &ended); }, kErrorMode},
        {"pause with nothing open", [&] { return Lib().Pause(0); }, kErrorMode},
        {"stop with nothing open", [&] { return Lib().Stop(); }, kErrorMode},
        {"restart with nothing open", [&] { return Lib().Restart(); }, kErrorMode},
        {"missing file", [&] { return OpenFile(folder->File("none.mp3")); }, kErrorInput},
        {"not an MPEG stream", [&] { return OpenFile(garbage); }, kErrorInput},
        {"stream without a reader",
         [&] {
             return Lib().Open(nullptr, kSourceStream, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
         },
         kErrorInput},
        {"PCM device without a file", [&] { return Lib().SetOutputDevice(kDevicePcmFile, ""); },
         kErrorOutput},
        {"unknown device", [&] { return Lib().SetOutputDevice(7, "x"); }, kErrorOutput},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.call(), 0);
        EXPECT_EQ(Lib().LastError(), c.code);
        // Close resets the library so one case's failure does not affect the next.
        Lib().Close();
    }
    // No failed call may raise the end flag.
    EXPECT_EQ(ended, 0);
}

TEST_F(DecoderLibrary, UnwritablePcmFileIsAnOutputFailure) {
    ASSERT_EQ(OpenFile(Mp3()), 0);
    std::string inMissingFolder = folder->File("no/such/folder.pcm");
    // A path in a folder that does not exist is accepted here; opening it fails only at Play.
    ASSERT_EQ(Lib().SetOutputDevice(kDevicePcmFile, inMissingFolder.c_str()), 0);
    uint8_t ended = 0;
    EXPECT_NE(Lib().Play(0, 0, &ended), 0);
    EXPECT_EQ(Lib().LastError(), kErrorOutput);
    // A Play that fails leaves the player stopped.
    EXPECT_EQ(Lib().GetPlayerMode(), kModeStopped);
}

TEST_F(DecoderLibrary, DefaultDevicePausesResumesAndEnds) {
    ASSERT_EQ(OpenFile(Mp3()), 0);
    ASSERT_EQ(Lib().SetOutputDevice(kDeviceDefault, ""), 0);
    // Pause(0) pauses and Pause(1) resumes, as the mode checks below show.
    Lib().SetPriority(-1);
    uint8_t ended = 0;
    ASSERT_EQ(Lib().Play(0, 0, &ended), 0) << Lib().LastError();
    EXPECT_EQ(Lib().GetPlayerMode(), kModePlaying);
    // A second Play while playing is refused.
    EXPECT_NE(Lib().Play(0, 0, &ended), 0) << "already playing";
    ASSERT_EQ(Lib().Pause(0), 0);
    EXPECT_EQ(Lib().GetPlayerMode(), kModePaused);
    ASSERT_EQ(Lib().Pause(1), 0);
    EXPECT_EQ(Lib().GetPlayerMode(), kModePlaying);
    ASSERT_TRUE(WaitForEnd(ended));
    EXPECT_EQ(Lib().GetPlayerMode(), kModeStopped);
    EXPECT_NEAR(Lib().GetCurrentPos(), 1500, 50);
}

TEST_F(DecoderLibrary, StopLeavesTheStreamOpenWithoutEnding) {
    ASSERT_EQ(OpenFile(Mp3()), 0);
    ASSERT_EQ(Lib().SetOutputDevice(kDeviceDefault, ""), 0);
    uint8_t ended = 0;
    ASSERT_EQ(Lib().Play(0, 0, &ended), 0);
    // Stop returns to stopped without raising the end flag.
    ASSERT_EQ(Lib().Stop(), 0);
    EXPECT_EQ(Lib().GetPlayerMode(), kModeStopped);
    EXPECT_EQ(ended, 0);
    // Once stopped, Seek is refused with kErrorMode even though the stream is still open.
    EXPECT_NE(Lib().Seek(100), 0) << "seeking needs a stream being played";
    EXPECT_EQ(Lib().LastError(), kErrorMode);
}

} // namespace
