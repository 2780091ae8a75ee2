#pragma once
// Output device 2: raw signed 16-bit little-endian PCM at the stream's own
// rate and channels, written as fast as it decodes.
#include <cstdio>
#include <string>

#include "mpegdll/audio_sink.h"

class TPcmFileSink final : public TAudioSink {
  public:
    explicit TPcmFileSink(std::string fileName) : FFileName(std::move(fileName)) {}
    ~TPcmFileSink() override;
    bool Start(long rate, int channels) override;
    bool Write(const int16_t* samples, size_t count) override;
    int64_t PendingFrames() const override { return 0; }
    void SetPaused(bool) override {}
    void Discard() override {}
    void Finish() override;

  private:
    std::string FFileName;
    std::FILE* FFile = nullptr;
};
