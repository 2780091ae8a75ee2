#pragma once
// Where decoded sound goes. The decoding thread makes every call; a sink
// receives interleaved signed 16-bit samples in the machine's byte order.
#include <cstddef>
#include <cstdint>

class TAudioSink {
  public:
    virtual ~TAudioSink() = default;
    // Prepares the output for a stream of this rate and channel count.
    virtual bool Start(long rate, int channels) = 0;
    virtual bool Write(const int16_t* samples, size_t count) = 0;
    // Frames accepted but not yet heard; the decoder holds back while many are.
    virtual int64_t PendingFrames() const = 0;
    virtual void SetPaused(bool paused) = 0;
    // Forgets what is pending (after a seek).
    virtual void Discard() = 0;
    // Lets go of the device once playback has ended, so other players can have it.
    virtual void Finish() = 0;
};
