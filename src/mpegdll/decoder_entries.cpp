// The library's 19 exported entries. Each one records its outcome for
// "LastError" and forwards to the one process-wide decoder session.
#include <mpg123.h>

#include "mpegdll/decoder_session.h"
#include "mpegdll/mpeg_contract.h"

// Gives each entry C linkage and default visibility, so the player's lookup by name finds it.
#define MPEG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The library's own state: its one stream and the outcome of the last entry.
struct TLibraryState {
    TDecoderSession Session;
    int32_t LastError = 0;
};

// A function-local static, built on the first entry; at exit its destructor closes the session's
// stream.
TLibraryState& Library() {
    static TLibraryState library;
    return library;
}

// Runs an operation that yields an error code; the entry's result is 0 or 1.
template <typename F> int32_t Guard(F&& operation) {
    // LastError keeps the operation's own code while the caller sees only 1 for any failure. For
    // example, Seek while stopped returns 1, and LastError then gives 2.
    int32_t err = operation(Library().Session);
    Library().LastError = err;
    return err == 0 ? 0 : 1;
}

// Runs a query; queries never fail.
template <typename F> int32_t Query(F&& query) {
    // Clears LastError and returns the query's value itself, not a 0-or-1 status.
    Library().LastError = 0;
    return query(Library().Session);
}
} // namespace

MPEG_EXPORT int32_t init() {
    Library().LastError = 0;
    // Here success is 1, unlike Guard's 0. When mpg123_init fails, the comma expression sets
    // LastError to the internal code and returns 0.
    return mpg123_init() == MPG123_OK ? 1 : (Library().LastError = mpeg::kErrorInternal, 0);
}

MPEG_EXPORT int32_t deinit() {
    // Closes the session's stream, just as Close does.
    return Guard([](TDecoderSession& s) { return s.Close(); });
}

MPEG_EXPORT int32_t Open(const char* name, int32_t source, MpegOpenStreamFn open,
                         MpegCloseStreamFn close, MpegRestartStreamFn restart,
                         MpegReadStreamFn read, MpegSeekStreamFn seek, MpegGetStreamSizeFn size,
                         void* user) {
    TStreamCallbacks callbacks{open, close, restart, read, seek, size, user};
    return Guard([&](TDecoderSession& s) { return s.Open(name, source, callbacks); });
}

MPEG_EXPORT int32_t Pause(int32_t resume) {
    // Only the low byte of resume is read, since booleans cross the boundary as one byte; 0x100
    // therefore pauses.
    return Guard([&](TDecoderSession& s) { return s.Pause((resume & 0xff) != 0); });
}

MPEG_EXPORT int32_t Restart() {
    return Guard([](TDecoderSession& s) { return s.Restart(); });
}
MPEG_EXPORT int32_t Stop() {
    return Guard([](TDecoderSession& s) { return s.Stop(); });
}

MPEG_EXPORT int32_t SetPriority(int32_t priority) {
    return Guard([&](TDecoderSession& s) { return s.SetPriority(priority); });
}

MPEG_EXPORT int32_t SetOutputDevice(int32_t device, const char* fileName) {
    return Guard([&](TDecoderSession& s) { return s.SetOutputDevice(device, fileName); });
}

MPEG_EXPORT int32_t Play(int32_t startPos, int32_t endPos, uint8_t* playEnded) {
    // startPos and endPos are milliseconds. The library writes playEnded later from its decoding
    // thread, so the caller must keep that byte alive.
    return Guard([&](TDecoderSession& s) { return s.Play(startPos, endPos, playEnded); });
}

MPEG_EXPORT int32_t Close() {
    return Guard([](TDecoderSession& s) { return s.Close(); });
}

MPEG_EXPORT int32_t GetFrequency() {
    return Query([](TDecoderSession& s) { return s.Frequency(); });
}
MPEG_EXPORT int32_t GetBitrate() {
    return Query([](TDecoderSession& s) { return s.Bitrate(); });
}
MPEG_EXPORT int32_t GetLayer() {
    return Query([](TDecoderSession& s) { return s.Layer(); });
}
MPEG_EXPORT int32_t GetPlayerMode() {
    return Query([](TDecoderSession& s) { return s.PlayerMode(); });
}
MPEG_EXPORT int32_t GetCurrentPos() {
    return Query([](TDecoderSession& s) { return s.CurrentPos(); });
}
MPEG_EXPORT int32_t GetLength() {
    return Query([](TDecoderSession& s) { return s.Length(); });
}

MPEG_EXPORT int32_t ResetPlayerMode() {
    return Guard([](TDecoderSession& s) { return s.ResetPlayerMode(); });
}

MPEG_EXPORT int32_t Seek(int32_t pos) {
    return Guard([&](TDecoderSession& s) { return s.Seek(pos); });
}

// Reads without clearing, so it reports the entry called before it.
MPEG_EXPORT int32_t LastError() {
    return Library().LastError;
}
