#pragma once
// One open MPEG audio stream over libmpg123: a named file, or the bytes the
// caller supplies through the stream callbacks. Not thread-safe: the session
// hands it to its decoding thread only while that thread runs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mpegdll/mpeg_contract.h"

struct mpg123_handle_struct;

struct TStreamCallbacks {
    MpegOpenStreamFn Open = nullptr;
    MpegCloseStreamFn Close = nullptr;
    MpegRestartStreamFn Restart = nullptr;
    MpegReadStreamFn Read = nullptr;
    MpegSeekStreamFn Seek = nullptr;
    MpegGetStreamSizeFn Size = nullptr;
    void* User = nullptr;
};

class TMpegStream {
  public:
    TMpegStream() = default;
    TMpegStream(const TMpegStream&) = delete;
    TMpegStream& operator=(const TMpegStream&) = delete;
    ~TMpegStream();

    // Each returns an error code of the contract, 0 on success.
    int32_t OpenFile(const std::string& name);
    int32_t OpenCallbacks(const TStreamCallbacks& callbacks);
    int32_t Rewind();
    int32_t SeekFrame(int64_t frame);

    enum class TReadResult { Data, Done, Failed };
    // Decodes up to `capacity` samples into `out`; `count` receives how many.
    TReadResult Read(int16_t* out, size_t capacity, size_t* count);

    long Rate() const { return FRate; }
    int Channels() const { return FChannels; }
    int Layer() const { return FLayer; }
    int Bitrate() const { return FBitrate; }
    bool Seekable() const { return FSeekable; }
    int64_t LengthFrames() const { return FLengthFrames; }

  private:
    int32_t CreateHandle();
    int32_t ReadHeader();
    void Release();
    static long ReadThunk(void* self, void* buffer, size_t bytes);
    static long SeekThunk(void* self, long offset, int whence);

    mpg123_handle_struct* FHandle = nullptr;
    TStreamCallbacks FCallbacks;
    void* FContext = nullptr;
    bool FFromCallbacks = false;
    bool FSeekable = true;
    long FRate = 0;
    int FChannels = 0;
    int FLayer = 0;
    int FBitrate = 0;
    int64_t FLengthFrames = 0;
};
