#pragma once
// Run-time loading of the MPEG decoder library and the binding of its 19
// entries by name. The player reaches the library only through these.
#include <memory>
#include <string>
#include <vector>

#include "mpegdll/mpeg_contract.h"
#include "os/dynamic_library.h"

namespace orvel {

struct TDecoderEntries {
    MpegInitFn Init = nullptr;
    MpegDeinitFn Deinit = nullptr;
    MpegOpenFn Open = nullptr;
    MpegPauseFn Pause = nullptr;
    MpegRestartFn Restart = nullptr;
    MpegStopFn Stop = nullptr;
    MpegSetPriorityFn SetPriority = nullptr;
    MpegSetOutputDeviceFn SetOutputDevice = nullptr;
    MpegPlayFn Play = nullptr;
    MpegCloseFn Close = nullptr;
    MpegGetFrequencyFn GetFrequency = nullptr;
    MpegGetBitrateFn GetBitrate = nullptr;
    MpegGetLayerFn GetLayer = nullptr;
    MpegGetPlayerModeFn GetPlayerMode = nullptr;
    MpegGetCurrentPosFn GetCurrentPos = nullptr;
    MpegGetLengthFn GetLength = nullptr;
    MpegResetPlayerModeFn ResetPlayerMode = nullptr;
    MpegSeekFn Seek = nullptr;
    MpegLastErrorFn LastError = nullptr;
};

// The library's file name on this system.
inline constexpr const char* kDecoderFileName = "libmpegdll.so";

// The places to load the library from, in order. A given folder gets a "/"
// unless it already ends with "\", "/" or ":". With no folder the library is
// looked for beside the executable first (the folder it was started from,
// then the folder of the file it really is), then by the system's search.
std::vector<std::string> DecoderCandidates(const std::string& pathToDll);

class TDecoderLibrary {
  public:
    TDecoderLibrary() = default;
    TDecoderLibrary(const TDecoderLibrary&) = delete;
    TDecoderLibrary& operator=(const TDecoderLibrary&) = delete;

    // Loads the first candidate that loads; false when none does.
    bool Load(const std::vector<std::string>& candidates);
    // Binds all 19 entries; false when any one is missing.
    bool Bind(TDecoderEntries& entries) const;
    // Unloads the library.
    void Unload();
    // Lets go of the handle and leaves the library loaded.
    void Forget();
    bool Loaded() const { return FLibrary != nullptr; }

  private:
    std::unique_ptr<DynamicLibrary> FLibrary;
};

} // namespace orvel
