#pragma once
// The 19-entry contract between the MPEG player and the decoder library
// libmpegdll.so. Both sides include this header; the player reaches the
// library only through these entries, looked up by name at run time.
// Booleans cross the boundary as one byte; every result is 32 bits.
#include <cstdint>

extern "C" {

typedef uint8_t MpegBool;

// Stream callbacks: the first argument is the user value given to "Open".
typedef void (*MpegOpenStreamFn)(void* user, MpegBool* nonseekable, void** context);
typedef void (*MpegCloseStreamFn)(void* user, void* context);
typedef void (*MpegRestartStreamFn)(void* user, void* context, MpegBool* res);
typedef void (*MpegReadStreamFn)(void* user, void* context, void* buffer, int32_t bytesToRead,
                                 int32_t* bytesRead, MpegBool* res);
typedef void (*MpegSeekStreamFn)(void* user, void* context, int32_t numbytes, int32_t moveMethod,
                                 int32_t* res);
typedef void (*MpegGetStreamSizeFn)(void* user, void* context, int32_t* res);

typedef int32_t (*MpegInitFn)();
typedef int32_t (*MpegDeinitFn)();
typedef int32_t (*MpegOpenFn)(const char* name, int32_t source, MpegOpenStreamFn open,
                              MpegCloseStreamFn close, MpegRestartStreamFn restart,
                              MpegReadStreamFn read, MpegSeekStreamFn seek,
                              MpegGetStreamSizeFn size, void* user);
typedef int32_t (*MpegPauseFn)(int32_t resume);
typedef int32_t (*MpegRestartFn)();
typedef int32_t (*MpegStopFn)();
typedef int32_t (*MpegSetPriorityFn)(int32_t priority);
typedef int32_t (*MpegSetOutputDeviceFn)(int32_t device, const char* fileName);
typedef int32_t (*MpegPlayFn)(int32_t startPos, int32_t endPos, uint8_t* playEnded);
typedef int32_t (*MpegCloseFn)();
typedef int32_t (*MpegGetFrequencyFn)();
typedef int32_t (*MpegGetBitrateFn)();
typedef int32_t (*MpegGetLayerFn)();
typedef int32_t (*MpegGetPlayerModeFn)();
typedef int32_t (*MpegGetCurrentPosFn)();
typedef int32_t (*MpegGetLengthFn)();
typedef int32_t (*MpegResetPlayerModeFn)();
typedef int32_t (*MpegSeekFn)(int32_t pos);
typedef int32_t (*MpegLastErrorFn)();

} // extern "C"

namespace mpeg {

// Entry names in the order the player binds them.
inline constexpr const char* kEntryNames[19] = {
    "init",        "deinit",          "Open",          "Pause",     "Restart",         "Stop",
    "SetPriority", "SetOutputDevice", "Play",          "Close",     "GetFrequency",    "GetBitrate",
    "GetLayer",    "GetPlayerMode",   "GetCurrentPos", "GetLength", "ResetPlayerMode", "Seek",
    "LastError"};

// "Open" source selector.
inline constexpr int32_t kSourceFile = 0;
inline constexpr int32_t kSourceStream = 1;

// "SetOutputDevice" device numbers.
inline constexpr int32_t kDeviceDefault = 0; // the default sound output
inline constexpr int32_t kDevicePcmFile = 2; // raw signed 16-bit little-endian PCM into a file

// "GetPlayerMode" results.
inline constexpr int32_t kModeClosed = 0;
inline constexpr int32_t kModeStopped = 1; // open, not playing (also after the end)
inline constexpr int32_t kModePaused = 2;
inline constexpr int32_t kModePlaying = 3;

// "LastError" codes; 0 is success.
inline constexpr int32_t kErrorNone = 0;
inline constexpr int32_t kErrorInternal = 1;
inline constexpr int32_t kErrorMode = 2;
inline constexpr int32_t kErrorInput = 3;
inline constexpr int32_t kErrorNonSeekable = 4;
inline constexpr int32_t kErrorOutput = 5;

// Windows-style thread priorities accepted by "SetPriority".
inline constexpr int32_t kPriorityIdle = -15;
inline constexpr int32_t kPriorityTimeCritical = 15;

} // namespace mpeg
