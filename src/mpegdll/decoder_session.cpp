/*
 * Runs the library's one MPEG stream: it opens the stream, decodes it on a worker thread into an
 * audio sink, and reports mode and position. Play and Restart go through StartPlayback, which
 * makes a fresh sink, seeks, and starts Decode on FWorker. StopWorker ends that thread from
 * outside; Close, Stop, ResetPlayerMode and every new start call it first. The entries and Decode
 * share mode, pause and stop requests, pending seek and the heard position under FLock. Decode
 * holds that lock except while it reads, writes audio or lets go of the device.
 */
#include "mpegdll/decoder_session.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "mpegdll/pcm_file_sink.h"
#include "mpegdll/sdl_audio_sink.h"
#include "mpegdll/thread_priority.h"

using namespace mpeg;

namespace {
// The decoder stays at most this far ahead of what the listener hears.
constexpr int kAheadMs = 250;
// How often a waiting Decode looks again at the sink's pending frames while it has no other
// wake-up.
constexpr auto kPoll = std::chrono::milliseconds(10);
// Counted in samples, not frames: 16384 is 8192 stereo frames.
constexpr size_t kChunkSamples = 16384;
} // namespace

TDecoderSession::~TDecoderSession() {
    Close();
}

// Needs an open stream; 1500 ms at 44100 Hz is 66150 frames.
int64_t TDecoderSession::MsToFrames(int64_t ms) const {
    return ms * FStream->Rate() / 1000;
}

// Truncates: 66149 frames at 44100 Hz gives 1499 ms. With no stream or no rate it reports 0.
int32_t TDecoderSession::FramesToMs(int64_t frames) const {
    if (!FStream || FStream->Rate() <= 0) return 0;
    return static_cast<int32_t>(frames * 1000 / FStream->Rate());
}

// The earlier stream is closed first, even if the new one then fails, which leaves the session
// closed. A source that is neither file nor stream gives the mode error.
int32_t TDecoderSession::Open(const char* name, int32_t source, const TStreamCallbacks& callbacks) {
    Close();
    auto stream = std::make_unique<TMpegStream>();
    int32_t err = kErrorMode;
    if (source == kSourceFile)
        err = name ? stream->OpenFile(name) : kErrorInput;
    else if (source == kSourceStream)
        err = stream->OpenCallbacks(callbacks);
    if (err != kErrorNone) return err;
    FStream = std::move(stream);
    FAtStart = true;
    std::lock_guard lock(FLock);
    FMode = kModeStopped;
    FPositionFrames = 0;
    return kErrorNone;
}

int32_t TDecoderSession::Close() {
    StopWorker();
    FStream.reset();
    FSink.reset();
    FEndFlag = nullptr;
    std::lock_guard lock(FLock);
    FMode = kModeClosed;
    FPositionFrames = 0;
    return kErrorNone;
}

// Works only from stopped. A negative start is taken as 0, and an end not after the start plays to
// the stream's end (see Decode).
int32_t TDecoderSession::Play(int32_t startMs, int32_t endMs, uint8_t* endFlag) {
    if (PlayerMode() != kModeStopped) return kErrorMode;
    FStartMs = startMs < 0 ? 0 : startMs;
    FEndMs = endMs;
    FEndFlag = endFlag;
    return StartPlayback();
}

// Replays from any open mode, using the last start, end and end flag.
int32_t TDecoderSession::Restart() {
    if (PlayerMode() == kModeClosed) return kErrorMode;
    return StartPlayback();
}

int32_t TDecoderSession::StartPlayback() {
    StopWorker();
    // The device chosen by SetOutputDevice takes effect here, since every start makes a new sink.
    if (FDevice == kDevicePcmFile)
        FSink = std::make_unique<TPcmFileSink>(FOutFile);
    else
        FSink = std::make_unique<TSdlAudioSink>();
    if (!FSink->Start(FStream->Rate(), FStream->Channels())) {
        FSink.reset();
        return kErrorOutput;
    }
    // Only a stream just opened is already at its start, so a replay seeks back even to 0.
    if (FStartMs > 0 || !FAtStart) {
        if (int32_t err = FStream->SeekFrame(MsToFrames(FStartMs))) return err;
    }
    FAtStart = false;
    // A flag left set by an earlier pass would end this one at once.
    if (FEndFlag) std::atomic_ref<uint8_t>(*FEndFlag).store(0, std::memory_order_release);
    {
        std::lock_guard lock(FLock);
        FMode = kModePlaying;
        FStopRequested = false;
        FPaused = false;
        FPendingSeek = -1;
        // Setting the start position here lets CurrentPos report it before the worker's first
        // update.
        FPositionFrames = MsToFrames(FStartMs);
    }
    FWorker = std::thread(&TDecoderSession::Decode, this);
    return kErrorNone;
}

// Waking the worker matters when it is paused, since it waits with no timeout.
void TDecoderSession::StopWorker() {
    {
        std::lock_guard lock(FLock);
        FStopRequested = true;
    }
    FWake.notify_all();
    if (FWorker.joinable()) FWorker.join();
    // The device is let go while nothing plays.
    FSink.reset();
    std::lock_guard lock(FLock);
    FWorkerTid = 0;
    // Only playing or paused falls back to stopped, so closed stays closed.
    if (FMode == kModePlaying || FMode == kModePaused) FMode = kModeStopped;
}

void TDecoderSession::Decode() {
    std::unique_lock lock(FLock);
    // The thread id is recorded so SetPriority can re-prioritise a running worker.
    FWorkerTid = static_cast<int>(gettid());
    ApplyThreadPriority(FWorkerTid, FPriority);
    const long rate = FStream->Rate();
    const int channels = FStream->Channels();
    // For example, end 2000 ms at 44100 Hz stops after 88200 frames; INT64_MAX means no end.
    const int64_t endFrame = FEndMs > FStartMs ? MsToFrames(FEndMs) : INT64_MAX;
    int64_t frame = FPositionFrames; // frames handed to the sink so far
    bool sinkPaused = false;
    bool finished = false;
    std::vector<int16_t> buffer(kChunkSamples);

    // What the listener has heard: frames handed over minus those the sink still holds.
    auto heard = [&] { return frame - FSink->PendingFrames(); };
    while (!FStopRequested) {
        // The worker brings the sink in line with FPaused, keeping every sink call on this thread.
        if (FPaused != sinkPaused) {
            sinkPaused = FPaused;
            FSink->SetPaused(sinkPaused);
        }
        if (FPaused) {
            FWake.wait(lock);
            continue;
        }
        // A failed seek is dropped and playback goes on. After a successful one, the sink's queued
        // audio is discarded so the position jumps at once.
        if (FPendingSeek >= 0) {
            if (FStream->SeekFrame(FPendingSeek) == kErrorNone) {
                FSink->Discard();
                frame = FPendingSeek;
            }
            FPendingSeek = -1;
        }
        FPositionFrames = heard();
        // After the last data, the loop polls until the sink has drained, then ends.
        if (finished) {
            if (FSink->PendingFrames() == 0) break;
            FWake.wait_for(lock, kPoll);
            continue;
        }
        // Keeps at most kAheadMs queued; at 44100 Hz that is 11025 frames.
        if (FSink->PendingFrames() > rate * kAheadMs / 1000) {
            FWake.wait_for(lock, kPoll);
            continue;
        }
        // Reads and writes without the lock, so entries are not held up behind decoding or the
        // device.
        lock.unlock();
        size_t capacity = buffer.size();
        if (endFrame != INT64_MAX) {
            // Caps the read at endFrame: 100 frames left in stereo allows 200 samples. Nothing
            // left reads nothing and finishes.
            int64_t left = (endFrame - frame) * channels;
            if (left < static_cast<int64_t>(capacity))
                capacity = left > 0 ? static_cast<size_t>(left) : 0;
        }
        size_t count = 0;
        auto result = capacity == 0 ? TMpegStream::TReadResult::Done
                                    : FStream->Read(buffer.data(), capacity, &count);
        bool written =
            result != TMpegStream::TReadResult::Data || FSink->Write(buffer.data(), count);
        lock.lock();
        // count is in samples, so frames are count divided by channels.
        frame += static_cast<int64_t>(count) / channels;
        // A broken stream or a failing device ends playback like the stream's end does.
        if (result != TMpegStream::TReadResult::Data || !written) finished = true;
    }
    // After a stop, StopWorker releases the sink and sets the mode.
    if (FStopRequested) return;
    // Letting go of the device waits for the audio thread; the player's
    // position and mode queries must not wait for that behind the lock.
    lock.unlock();
    FSink->Finish();
    lock.lock();
    // A stop requested during Finish wins: the mode is left to StopWorker and the end flag stays
    // clear.
    if (FStopRequested) return;
    FPositionFrames = frame;
    FMode = kModeStopped;
    // Set only on a natural end, with release ordering so the caller sees the state above before
    // the flag.
    if (FEndFlag) std::atomic_ref<uint8_t>(*FEndFlag).store(1, std::memory_order_release);
}

// Resuming while playing, or pausing while paused, succeeds with no change. Any other mode except
// the opposite one is a mode error.
int32_t TDecoderSession::Pause(bool resume) {
    {
        std::lock_guard lock(FLock);
        if (resume) {
            if (FMode == kModePlaying) return kErrorNone;
            if (FMode != kModePaused) return kErrorMode;
            FPaused = false;
            FMode = kModePlaying;
        } else {
            if (FMode == kModePaused) return kErrorNone;
            if (FMode != kModePlaying) return kErrorMode;
            FPaused = true;
            FMode = kModePaused;
        }
    }
    FWake.notify_all();
    return kErrorNone;
}

int32_t TDecoderSession::Stop() {
    int32_t mode = PlayerMode();
    if (mode == kModeClosed) return kErrorMode;
    StopWorker();
    return kErrorNone;
}

// Always succeeds; from closed it does nothing.
int32_t TDecoderSession::ResetPlayerMode() {
    if (PlayerMode() != kModeClosed) StopWorker();
    return kErrorNone;
}

// The running worker applies FPendingSeek on its next pass. A target equal to the length is
// accepted, and a non-seekable stream allows only 0.
int32_t TDecoderSession::Seek(int32_t ms) {
    std::lock_guard lock(FLock);
    if (FMode != kModePlaying && FMode != kModePaused) return kErrorMode;
    if (ms < 0 || ms > FramesToMs(FStream->LengthFrames())) return kErrorInput;
    if (ms > 0 && !FStream->Seekable()) return kErrorNonSeekable;
    FPendingSeek = MsToFrames(ms);
    FWake.notify_all();
    return kErrorNone;
}

// Stored for later workers and applied at once to a running one.
int32_t TDecoderSession::SetPriority(int32_t windowsPriority) {
    std::lock_guard lock(FLock);
    FPriority = windowsPriority;
    if (FWorkerTid != 0) ApplyThreadPriority(FWorkerTid, windowsPriority);
    return kErrorNone;
}

// Any other device number, or a PCM file with no name, is rejected and leaves the device
// unchanged. The choice applies from the next start.
int32_t TDecoderSession::SetOutputDevice(int32_t device, const char* fileName) {
    if (device == kDeviceDefault) {
        FDevice = device;
        return kErrorNone;
    }
    if (device != kDevicePcmFile || !fileName || !*fileName) return kErrorOutput;
    FDevice = device;
    FOutFile = fileName; // the caller frees its buffer as soon as we return
    return kErrorNone;
}

int32_t TDecoderSession::PlayerMode() const {
    std::lock_guard lock(FLock);
    return FMode;
}

int32_t TDecoderSession::CurrentPos() const {
    std::lock_guard lock(FLock);
    return FramesToMs(FPositionFrames);
}

int32_t TDecoderSession::Length() const {
    return FStream ? FramesToMs(FStream->LengthFrames()) : 0;
}
int32_t TDecoderSession::Frequency() const {
    return FStream ? static_cast<int32_t>(FStream->Rate()) : 0;
}
int32_t TDecoderSession::Bitrate() const {
    return FStream ? FStream->Bitrate() : 0;
}
int32_t TDecoderSession::Layer() const {
    return FStream ? FStream->Layer() : 0;
}
