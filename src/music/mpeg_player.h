#pragma once
// TMPEGPlayer: plays one MPEG audio stream at a time through the decoder
// library, a named file or a stream whose bytes the owner's events supply.
// Every operation that reaches the library checks its "LastError" and raises
// TMPEGError; the player catches nothing itself.
//
// Threads. Every operation, the timer ticks and the position and end events
// run on the main thread. The library's decoding thread writes the one-byte
// end flag; the stream events run on whatever thread the library reads from.
// A player must not be destroyed while its stream plays: the destructor stops
// and closes a playing stream, because the library holds the flag's address.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "music/decoder_library.h"
#include "ui/event_loop.h"
#include "ui/timer.h"

namespace orvel {

enum class TPlayPriority : std::uint8_t {
    Idle,
    Lowest,
    BelowNormal,
    Normal,
    AboveNormal,
    Highest,
    TimeCritical
};

enum class TOutputDevice : std::uint8_t { wavemapper, pcmfile };

class TMPEGPlayer;

using TOpenStreamEvent = std::function<void(bool& Nonseekable, void*& Context)>;
using TCloseStreamEvent = std::function<void(void* Context)>;
using TRestartStreamEvent = std::function<void(void* Context, bool& res)>;
using TGetStreamSizeEvent = std::function<void(void* Context, std::int32_t& res)>;
using TSeekStreamEvent = std::function<void(void* Context, std::int32_t numbytes,
                                            std::int32_t MoveMethod, std::int32_t& res)>;
using TReadStreamEvent =
    std::function<void(void* Context, void* read_buffer, std::int32_t nNumberOfBytesToRead,
                       std::int32_t& nNumberOfBytesRead, bool& res)>;
using TPosUpdateEvent = std::function<void(std::int32_t Pos, std::int32_t Len)>;
using TNotifyEvent = std::function<void(TMPEGPlayer& Sender)>;

// The Windows thread-priority value the library receives for a priority.
std::int32_t PriorityValueOf(TPlayPriority priority);

// Name buffers handed to the library: a name must fit with its terminating zero.
inline constexpr std::size_t kStreamNameBuffer = 512;
inline constexpr std::size_t kOutFilenameBuffer = 260;

class TMPEGPlayer {
  public:
    explicit TMPEGPlayer(EventLoop& loop = EventLoop::Main());
    virtual ~TMPEGPlayer();
    TMPEGPlayer(const TMPEGPlayer&) = delete;
    TMPEGPlayer& operator=(const TMPEGPlayer&) = delete;

    // --- plain properties ---
    bool Seekable = false;
    bool FromStream = false;
    bool UseTimer = false;
    bool AutoPlay = false;
    std::string OutFilename; // set it before OutputDevice
    std::string PathToDLL;   // folder of the library file; empty: beside the executable
    std::int32_t StartPos = 0;
    std::int32_t EndPos = 0;

    // --- properties with setters ---
    TPlayPriority PlayerPriority() const;
    void SetPlayerPriority(TPlayPriority priority);
    std::int32_t TimerFreq() const { return FTimerFreq; }
    void SetTimerFreq(std::int32_t ms);
    const std::string& StreamName() const { return FStreamName; }
    void SetStreamName(const std::string& name);
    TOutputDevice OutputDevice() const;
    void SetOutputDevice(TOutputDevice device);
    std::int32_t PlayedXTimes() const { return FPlayedXTimes; }

    // --- events ---
    TOpenStreamEvent OnOpenStream;
    TCloseStreamEvent OnCloseStream;
    TRestartStreamEvent OnRestartStream;
    TGetStreamSizeEvent OnGetStreamSize;
    TSeekStreamEvent OnSeekStream;
    TReadStreamEvent OnReadStream;
    TPosUpdateEvent OnPosUpdate;
    TNotifyEvent OnPlayEnd;

    // --- operations ---
    void LoadDecoder();
    void Open();
    void Play();
    void Restart();
    void SetPaused(bool value);
    void Stop();
    void Close();
    std::int32_t GetPlayerMode();
    std::int32_t GetCurrentPos();
    std::int32_t GetLength();
    // The timer's handler: reports the position and notices the end.
    virtual void TimerTick();

    // --- state, for the playlist and for inspection ---
    bool LibLoaded() const { return FLibrary.Loaded(); }
    bool Opened() const { return FOpened; }
    bool Playing() const { return FPlaying; }
    bool Paused() const { return FPaused; }
    bool PlayEnded() const;
    std::int32_t PriorityValue() const { return FPriorityValue; }
    std::int32_t DeviceNumber() const { return FDeviceNumber; }
    std::int32_t StreamLength() const { return FStreamLength; }
    std::int32_t LastErrorCode() const { return FLastErrorCode; }
    TTimer* Timer() const { return FTimer.get(); }

  private:
    void RequireLibrary() const;
    // Reads "LastError" after a library call and raises for a failure.
    void CheckLastError();
    void StartTimer();
    void SetPlayEnded(bool value);

    static void OpenStreamCallback(void* user, MpegBool* nonseekable, void** context);
    static void CloseStreamCallback(void* user, void* context);
    static void RestartStreamCallback(void* user, void* context, MpegBool* res);
    static void ReadStreamCallback(void* user, void* context, void* buffer, std::int32_t toRead,
                                   std::int32_t* read, MpegBool* res);
    static void SeekStreamCallback(void* user, void* context, std::int32_t numbytes,
                                   std::int32_t moveMethod, std::int32_t* res);
    static void StreamSizeCallback(void* user, void* context, std::int32_t* res);

    EventLoop& FLoop;
    TDecoderLibrary FLibrary;
    TDecoderEntries FEntries;
    std::unique_ptr<TTimer> FTimer;
    std::string FStreamName;
    std::int32_t FTimerFreq = 0;
    std::int32_t FPriorityValue = 0;
    std::int32_t FDeviceNumber = 0;
    std::int32_t FStreamLength = 0;
    std::int32_t FLastErrorCode = 0;
    std::int32_t FPlayedXTimes = 0;
    bool FOpened = false;
    bool FPlaying = false;
    bool FPaused = false;
    // Written by the library's decoding thread; its address stays fixed.
    std::uint8_t FPlayEnded = 0;
};

} // namespace orvel
