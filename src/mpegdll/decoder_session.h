#pragma once
// The decoder library's one stream: opening, playback on a decoding thread of
// its own, pause, stop, seek and the position the listener has reached.
// Entries are called from one thread; the decoding thread shares the
// playback state with them under FLock and writes the caller's end flag.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "mpegdll/audio_sink.h"
#include "mpegdll/mpeg_stream.h"

class TDecoderSession {
  public:
    TDecoderSession() = default;
    TDecoderSession(const TDecoderSession&) = delete;
    TDecoderSession& operator=(const TDecoderSession&) = delete;
    ~TDecoderSession();

    // Each returns an error code of the contract, 0 on success.
    int32_t Open(const char* name, int32_t source, const TStreamCallbacks& callbacks);
    int32_t Close();
    int32_t Play(int32_t startMs, int32_t endMs, uint8_t* endFlag);
    int32_t Restart();
    int32_t Pause(bool resume);
    int32_t Stop();
    int32_t ResetPlayerMode();
    int32_t Seek(int32_t ms);
    int32_t SetPriority(int32_t windowsPriority);
    int32_t SetOutputDevice(int32_t device, const char* fileName);

    int32_t PlayerMode() const;
    int32_t CurrentPos() const;
    int32_t Length() const;
    int32_t Frequency() const;
    int32_t Bitrate() const;
    int32_t Layer() const;

  private:
    int32_t StartPlayback();
    void StopWorker();
    void Decode();
    int64_t MsToFrames(int64_t ms) const;
    int32_t FramesToMs(int64_t frames) const;

    std::unique_ptr<TMpegStream> FStream;
    std::unique_ptr<TAudioSink> FSink;
    std::thread FWorker;
    int32_t FDevice = 0;
    std::string FOutFile;
    int32_t FStartMs = 0;
    int32_t FEndMs = 0;
    uint8_t* FEndFlag = nullptr;
    bool FAtStart = true; // nothing decoded since the stream was opened

    mutable std::mutex FLock;
    std::condition_variable FWake;
    int32_t FMode = 0;
    bool FStopRequested = false;
    bool FPaused = false;
    int64_t FPendingSeek = -1;
    int64_t FPositionFrames = 0;
    int32_t FPriority = 0;
    int FWorkerTid = 0;
};
