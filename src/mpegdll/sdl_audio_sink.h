#pragma once
// Output device 0: the default sound output through SDL2 audio, fed by
// queueing so the decoding thread stays the only producer.
#include <cstdint>

#include "mpegdll/audio_sink.h"

class TSdlAudioSink final : public TAudioSink {
  public:
    ~TSdlAudioSink() override;
    bool Start(long rate, int channels) override;
    bool Write(const int16_t* samples, size_t count) override;
    int64_t PendingFrames() const override;
    void SetPaused(bool paused) override;
    void Discard() override;
    void Finish() override { CloseDevice(); }

  private:
    void CloseDevice();

    uint32_t FDevice = 0;
    int FFrameBytes = 4;
    bool FAudioInitialised = false;
};
