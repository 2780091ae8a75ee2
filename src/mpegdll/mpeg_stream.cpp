/*
 * Decodes one MPEG audio stream with libmpg123 into signed 16-bit samples. The stream is either a
 * named file or bytes pulled through caller-supplied callbacks. OpenFile and OpenCallbacks first
 * Release any earlier stream, then build a fresh handle with CreateHandle, then let ReadHeader
 * cache the rate, channels, layer, bitrate and length. For a callbacks stream, libmpg123 calls
 * ReadThunk and SeekThunk with this object as its handle, and they forward to the callbacks with
 * the context that Open produced. Rewind, SeekFrame and Read work on the handle the last open left
 * behind.
 */
#include "mpegdll/mpeg_stream.h"

#include <mpg123.h>
#include <sys/types.h>

static_assert(sizeof(off_t) == sizeof(long), "the reader callbacks assume a 64-bit off_t");

TMpegStream::~TMpegStream() {
    Release();
}

// Releasing twice does nothing the second time: FHandle is null and FFromCallbacks is false by
// then. Close runs only for a callbacks stream, with whatever context Open produced, possibly
// null.
void TMpegStream::Release() {
    if (FHandle) {
        mpg123_close(FHandle);
        mpg123_delete(FHandle);
        FHandle = nullptr;
    }
    // FFromCallbacks is set before any step of OpenCallbacks that can fail, so an open that fails
    // part-way still gets its Close here on the next open or on destruction.
    if (FFromCallbacks && FCallbacks.Close) FCallbacks.Close(FCallbacks.User, FContext);
    FFromCallbacks = false;
    FContext = nullptr;
}

int32_t TMpegStream::CreateHandle() {
    int err = MPG123_OK;
    FHandle = mpg123_new(nullptr, &err);
    if (!FHandle) return mpeg::kErrorInternal;
    // MPG123_QUIET keeps libmpg123 from printing its own messages.
    mpg123_param(FHandle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Every stream comes out as signed 16-bit at its own rate and channel count.
    mpg123_format_none(FHandle);
    const long* rates = nullptr;
    size_t count = 0;
    // Each rate the library knows is enabled with 16-bit output only, so a stream keeps its native
    // rate and channel count instead of being resampled.
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(FHandle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return mpeg::kErrorNone;
}

int32_t TMpegStream::ReadHeader() {
    int encoding = 0;
    // A format with no channels is refused, since every later sample count depends on it.
    if (mpg123_getformat(FHandle, &FRate, &FChannels, &encoding) != MPG123_OK || FChannels <= 0)
        return mpeg::kErrorInput;
    mpg123_frameinfo info{};
    // Layer and bitrate are informational, so failing to read them does not fail the open.
    if (mpg123_info(FHandle, &info) == MPG123_OK) {
        FLayer = info.layer;
        FBitrate = info.bitrate;
    }
    // A full scan gives the exact length of a stream without a length header.
    if (FSeekable) mpg123_scan(FHandle);
    // mpg123_length counts samples per channel and is negative when unknown; that case is stored
    // as 0.
    off_t length = mpg123_length(FHandle);
    FLengthFrames = length > 0 ? length : 0;
    return mpeg::kErrorNone;
}

int32_t TMpegStream::OpenFile(const std::string& name) {
    Release();
    if (int32_t err = CreateHandle()) return err;
    if (mpg123_open(FHandle, name.c_str()) != MPG123_OK) return mpeg::kErrorInput;
    // A file opened by libmpg123 itself is always treated as seekable.
    FSeekable = true;
    return ReadHeader();
}

// Only Read is required. Open may set the nonseekable flag and the context; a stream counts as
// seekable only when Open does not mark it nonseekable and a Seek callback exists.
int32_t TMpegStream::OpenCallbacks(const TStreamCallbacks& callbacks) {
    Release();
    FCallbacks = callbacks;
    if (!FCallbacks.Read) return mpeg::kErrorInput;
    MpegBool nonseekable = 0;
    FContext = nullptr;
    if (FCallbacks.Open) FCallbacks.Open(FCallbacks.User, &nonseekable, &FContext);
    FFromCallbacks = true;
    FSeekable = !nonseekable && FCallbacks.Seek;
    if (int32_t err = CreateHandle()) return err;
    // Without seeking, libmpg123 must not try to peek at the end of the stream for tags.
    if (!FSeekable) mpg123_param(FHandle, MPG123_ADD_FLAGS, MPG123_NO_PEEK_END, 0.0);
    // The handle that the thunks later receive is `this`, passed to mpg123_open_handle below. The
    // null cleanup argument leaves closing the context to Release.
    if (mpg123_replace_reader_handle(FHandle, &TMpegStream::ReadThunk, &TMpegStream::SeekThunk,
                                     nullptr) != MPG123_OK)
        return mpeg::kErrorInternal;
    // A known total size lets libmpg123 estimate length and seek positions. A size of 0 or -1 is
    // ignored.
    if (FCallbacks.Size) {
        int32_t size = -1;
        FCallbacks.Size(FCallbacks.User, FContext, &size);
        if (size > 0) mpg123_set_filesize(FHandle, size);
    }
    if (mpg123_open_handle(FHandle, this) != MPG123_OK) return mpeg::kErrorInput;
    return ReadHeader();
}

long TMpegStream::ReadThunk(void* self, void* buffer, size_t bytes) {
    auto* s = static_cast<TMpegStream*>(self);
    // The callback takes an int32 count, so a larger request is clamped to the largest int32.
    int32_t want = bytes > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(bytes);
    int32_t got = 0;
    MpegBool ok = 0;
    s->FCallbacks.Read(s->FCallbacks.User, s->FContext, buffer, want, &got, &ok);
    // A failure flag, a negative count or more bytes than asked all become -1, libmpg123's read
    // error. A successful read of 0 bytes means the end of the stream.
    if (!ok || got < 0 || got > want) return -1;
    return got;
}

long TMpegStream::SeekThunk(void* self, long offset, int whence) {
    auto* s = static_cast<TMpegStream*>(self);
    // A non-seekable stream, or an offset that does not fit an int32, fails with -1 without
    // calling the callback.
    if (!s->FSeekable || offset < INT32_MIN || offset > INT32_MAX) return -1;
    // Move methods are the classic begin / current / end, the same numbers as whence.
    int32_t res = -1;
    // If the callback leaves res untouched, the seek reports -1.
    s->FCallbacks.Seek(s->FCallbacks.User, s->FContext, static_cast<int32_t>(offset), whence, &res);
    return res;
}

int32_t TMpegStream::Rewind() {
    if (!FHandle) return mpeg::kErrorMode;
    // For a seekable stream, rewinding is a seek to sample 0.
    if (FSeekable)
        return mpg123_seek(FHandle, 0, SEEK_SET) < 0 ? mpeg::kErrorInput : mpeg::kErrorNone;
    if (!FFromCallbacks || !FCallbacks.Restart) return mpeg::kErrorNonSeekable;
    // A stream that cannot seek is asked to start over, then read anew.
    MpegBool ok = 0;
    FCallbacks.Restart(FCallbacks.User, FContext, &ok);
    if (!ok) return mpeg::kErrorNonSeekable;
    // Closing and reopening on the same reader makes libmpg123 parse the headers of the restarted
    // bytes again. The format read back is discarded; only its success matters.
    mpg123_close(FHandle);
    if (mpg123_open_handle(FHandle, this) != MPG123_OK) return mpeg::kErrorInput;
    long rate = 0;
    int channels = 0, encoding = 0;
    return mpg123_getformat(FHandle, &rate, &channels, &encoding) == MPG123_OK ? mpeg::kErrorNone
                                                                               : mpeg::kErrorInput;
}

int32_t TMpegStream::SeekFrame(int64_t frame) {
    if (!FHandle) return mpeg::kErrorMode;
    // Frame 0 goes through Rewind so that a non-seekable stream with a Restart callback can still
    // return to the start. For example, SeekFrame(1000) on such a stream gives kErrorNonSeekable.
    if (frame == 0) return Rewind();
    if (!FSeekable) return mpeg::kErrorNonSeekable;
    return mpg123_seek(FHandle, frame, SEEK_SET) < 0 ? mpeg::kErrorInput : mpeg::kErrorNone;
}

TMpegStream::TReadResult TMpegStream::Read(int16_t* out, size_t capacity, size_t* count) {
    size_t done = 0;
    // capacity counts int16 samples, so it is turned into bytes here and done is turned back into
    // samples.
    int rc = mpg123_read(FHandle, out, capacity * sizeof(int16_t), &done);
    *count = done / sizeof(int16_t);
    if (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) return TReadResult::Data;
    // A final chunk that arrives together with MPG123_DONE is still returned as Data; the next
    // call then yields Done with a count of 0.
    if (rc == MPG123_DONE) return *count > 0 ? TReadResult::Data : TReadResult::Done;
    // Any other code that still delivered samples hands them over first; only an empty result
    // reports Failed.
    return *count > 0 ? TReadResult::Data : TReadResult::Failed;
}
