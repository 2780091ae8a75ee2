/*
 * Drives the decoder library for TMPEGPlayer, and LoadDecoder must succeed first, since every
 * library operation calls RequireLibrary. Open hands the library either the stream name or the
 * static stream callbacks, with `this` as their user pointer. Play sets priority and output
 * device, starts playback with the address of FPlayEnded, and starts the timer. TimerTick polls
 * the position and notices the end flag that the decoding thread sets. FPlayedXTimes decides
 * whether Play starts afresh or calls Restart.
 */
#include "music/mpeg_player.h"

#include <array>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "music/mpeg_error.h"

namespace orvel {

namespace {

// Both lookups scan this table, so a value not listed reads back as Normal.
constexpr std::array<std::pair<TPlayPriority, std::int32_t>, 7> kPriorities = {{
    {TPlayPriority::Idle, -15},
    {TPlayPriority::Lowest, -2},
    {TPlayPriority::BelowNormal, -1},
    {TPlayPriority::Normal, 0},
    {TPlayPriority::AboveNormal, 1},
    {TPlayPriority::Highest, 2},
    {TPlayPriority::TimeCritical, 15},
}};

// A zero-terminated copy of a name in a buffer of the contract's size. A name
// that does not fit is refused rather than cut, which would name another file.
std::vector<char> NameBuffer(const std::string& name, std::size_t size, std::int32_t code) {
    // The name needs room for its zero: 511 characters fit a 512-byte buffer, 512 do not.
    if (name.size() >= size) throw MpegError(code);
    std::vector<char> buffer(size, '\0');
    std::memcpy(buffer.data(), name.data(), name.size());
    return buffer;
}

} // namespace

std::int32_t PriorityValueOf(TPlayPriority priority) {
    for (auto [p, value] : kPriorities)
        if (p == priority) return value;
    return 0;
}

TMPEGPlayer::TMPEGPlayer(EventLoop& loop) : FLoop(loop) {}

TMPEGPlayer::~TMPEGPlayer() {
    // The library writes the end flag of a playing stream: end it first.
    if (LibLoaded() && FOpened) {
        if (FPlaying) FEntries.Stop();
        FEntries.Close();
    }
    FTimer.reset();
}

// --- properties ---------------------------------------------------------------

TPlayPriority TMPEGPlayer::PlayerPriority() const {
    for (auto [p, value] : kPriorities)
        if (value == FPriorityValue) return p;
    return TPlayPriority::Normal;
}

void TMPEGPlayer::SetPlayerPriority(TPlayPriority priority) {
    // The value is kept even without a library, and Play applies it again before each fresh start.
    FPriorityValue = PriorityValueOf(priority);
    if (LibLoaded()) {
        FEntries.SetPriority(FPriorityValue);
        CheckLastError();
    }
}

void TMPEGPlayer::SetTimerFreq(std::int32_t ms) {
    FTimerFreq = ms;
    // The timer's interval is set only in LoadDecoder, so a later change does not alter an
    // existing timer.
    if (ms == 0) UseTimer = false;
}

void TMPEGPlayer::SetStreamName(const std::string& name) {
    FStreamName = name;
    // Closing makes the next Play reopen with the new name.
    if (FOpened) Close();
}

TOutputDevice TMPEGPlayer::OutputDevice() const {
    return FDeviceNumber != 0 ? TOutputDevice::pcmfile : TOutputDevice::wavemapper;
}

void TMPEGPlayer::SetOutputDevice(TOutputDevice device) {
    // Choosing pcmfile with no OutFilename falls back to the default device.
    const bool toFile = device == TOutputDevice::pcmfile && !OutFilename.empty();
    FDeviceNumber = toFile ? mpeg::kDevicePcmFile : mpeg::kDeviceDefault;
}

bool TMPEGPlayer::PlayEnded() const {
    // The decoding thread writes this byte, so it is read atomically; atomic_ref needs a non-const
    // object, hence the cast.
    return std::atomic_ref<std::uint8_t>(const_cast<std::uint8_t&>(FPlayEnded)).load() != 0;
}

void TMPEGPlayer::SetPlayEnded(bool value) {
    std::atomic_ref<std::uint8_t>(FPlayEnded).store(value ? 1 : 0);
}

// --- library access -----------------------------------------------------------

void TMPEGPlayer::RequireLibrary() const {
    if (!LibLoaded()) throw MpegError(kMpegNotLoaded);
}

void TMPEGPlayer::CheckLastError() {
    FLastErrorCode = FEntries.LastError();
    // A code of 0 or below counts as success.
    if (FLastErrorCode > 0) throw MpegError(FLastErrorCode);
}

void TMPEGPlayer::LoadDecoder() {
    if (!FLibrary.Load(DecoderCandidates(PathToDLL)))
        throw TMPEGError("Can't load MPEG library", kMpegNotLoaded);
    if (!FLibrary.Bind(FEntries)) {
        FLibrary.Unload();
        throw MpegError(kMpegNotLoaded);
    }
    // The low byte of Init's result being zero means failure. The library is then left loaded
    // rather than unloaded.
    if ((FEntries.Init() & 0xff) == 0) {
        FLastErrorCode = FEntries.LastError();
        FLibrary.Forget();
        throw MpegError(FLastErrorCode);
    }
    FTimer = std::make_unique<TTimer>(FLoop);
    FTimer->OnTimer = [this] { TimerTick(); };
    FTimer->SetEnabled(false);
    // An interval of 0, used when UseTimer is off, makes StartTimer skip the timer.
    FTimer->SetInterval(UseTimer ? static_cast<std::uint32_t>(FTimerFreq) : 0);
    FStreamLength = 0;
}

// --- operations ---------------------------------------------------------------

void TMPEGPlayer::Open() {
    RequireLibrary();
    if (FOpened) Close();
    FOpened = false;
    if (FromStream) {
        // The library receives `this` as the callbacks' user pointer, so the player must outlive
        // the opened stream.
        FEntries.Open(nullptr, mpeg::kSourceStream, &OpenStreamCallback, &CloseStreamCallback,
                      &RestartStreamCallback, &ReadStreamCallback, &SeekStreamCallback,
                      &StreamSizeCallback, this);
        FLastErrorCode = FEntries.LastError();
    } else {
        if (FStreamName.empty()) throw TMPEGError("Can't play non-specified stream", kMpegNoStream);
        auto name = NameBuffer(FStreamName, kStreamNameBuffer, mpeg::kErrorInput);
        FEntries.Open(name.data(), mpeg::kSourceFile, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
        FLastErrorCode = FEntries.LastError();
    }
    if (FLastErrorCode > 0) throw MpegError(FLastErrorCode);
    FOpened = true;
    // 1 marks the stream as opened but not yet played; the first Play raises it to 2, and from
    // then on Play goes through Restart.
    FPlayedXTimes = 1;
    FStreamLength = GetLength();
    if (AutoPlay) Play();
}

void TMPEGPlayer::Play() {
    RequireLibrary();
    // A paused player only resumes and does not start again.
    if (FPaused) {
        SetPaused(false);
        return;
    }
    if (FPlaying) return;
    if (!FOpened) {
        Open();
        // With AutoPlay the opening already started playback: start once only.
        if (!FOpened || FPlaying) return;
    }
    if (FPlayedXTimes > 1) {
        Restart();
        return;
    }
    FEntries.SetPriority(FPriorityValue);
    CheckLastError();
    {
        // The output name is passed for every device; one too long for its buffer raises
        // kErrorOutput.
        auto file = NameBuffer(OutFilename, kOutFilenameBuffer, mpeg::kErrorOutput);
        FEntries.SetOutputDevice(FDeviceNumber, file.data());
    }
    CheckLastError();
    // The library keeps the address of FPlayEnded for as long as it plays. Either a nonzero result
    // or a positive LastError raises.
    const std::int32_t result = FEntries.Play(StartPos, EndPos, &FPlayEnded);
    FLastErrorCode = FEntries.LastError();
    if (FLastErrorCode > 0 || result != 0) throw MpegError(FLastErrorCode);
    FPlaying = true;
    ++FPlayedXTimes;
    StartTimer();
}

void TMPEGPlayer::Restart() {
    RequireLibrary();
    if (!FOpened) throw MpegError(kMpegIncorrectMode);
    // The old end flag is cleared first, so the next tick does not end the restarted play at once.
    SetPlayEnded(false);
    FEntries.Restart();
    CheckLastError();
    FPlaying = true;
    ++FPlayedXTimes;
    StartTimer();
}

void TMPEGPlayer::StartTimer() {
    if (UseTimer && FTimer && FTimer->Interval() != 0) {
        FTimer->SetEnabled(true);
        // One immediate tick reports the position without waiting a full interval.
        TimerTick();
    }
}

void TMPEGPlayer::SetPaused(bool value) {
    RequireLibrary();
    // When nothing is playing, asking to resume is a no-op, but asking to pause raises
    // kMpegIncorrectMode.
    if (!FPlaying || PlayEnded()) {
        FPaused = false;
        if (value) throw MpegError(kMpegIncorrectMode);
        return;
    }
    // The library takes 0 to pause and 1 to resume.
    FEntries.Pause(value ? 0 : 1);
    CheckLastError();
    FPaused = value;
}

void TMPEGPlayer::Stop() {
    // This check comes before RequireLibrary, so stopping an idle player raises kMpegIncorrectMode
    // even with no library loaded.
    if (!FPlaying || PlayEnded()) throw MpegError(kMpegIncorrectMode);
    RequireLibrary();
    FEntries.Stop();
    CheckLastError();
    FPlaying = false;
    FPaused = false;
}

void TMPEGPlayer::Close() {
    RequireLibrary();
    // The flags are reset before the library call, so the player counts as closed even if
    // CheckLastError then throws.
    FOpened = false;
    FPaused = false;
    FPlaying = false;
    FPlayedXTimes = 0;
    FEntries.Close();
    CheckLastError();
}

std::int32_t TMPEGPlayer::GetPlayerMode() {
    RequireLibrary();
    const std::int32_t mode = FEntries.GetPlayerMode();
    CheckLastError();
    return mode;
}

std::int32_t TMPEGPlayer::GetCurrentPos() {
    RequireLibrary();
    const std::int32_t pos = FEntries.GetCurrentPos();
    CheckLastError();
    return pos;
}

std::int32_t TMPEGPlayer::GetLength() {
    RequireLibrary();
    const std::int32_t length = FEntries.GetLength();
    CheckLastError();
    return length;
}

void TMPEGPlayer::TimerTick() {
    // The timer switches itself off once nothing is open and playing.
    if (!FOpened || !FPlaying) {
        if (FTimer) FTimer->SetEnabled(false);
        return;
    }
    std::int32_t pos = GetCurrentPos();
    // A position beyond the known length is reported as 0.
    if (pos > FStreamLength) pos = 0;
    if (OnPosUpdate) OnPosUpdate(pos, FStreamLength);
    if (!PlayEnded()) return;
    // All state is settled before the handler runs: it may start the next
    // stream on this player at once.
    if (FTimer) FTimer->SetEnabled(false);
    FPlaying = false;
    if (OnPlayEnd) {
        // The flag is cleared only when a handler exists; without one it stays set until Restart
        // clears it.
        SetPlayEnded(false);
        OnPlayEnd(*this);
    }
}

// --- stream callbacks ---------------------------------------------------------

void TMPEGPlayer::OpenStreamCallback(void* user, MpegBool* nonseekable, void** context) {
    auto* self = static_cast<TMPEGPlayer*>(user);
    // Without a handler the context is null and the library's nonseekable value is left as it was.
    if (!self->OnOpenStream) {
        *context = nullptr;
        return;
    }
    // The library's initial flag reaches the handler, which may change it.
    bool value = *nonseekable != 0;
    self->OnOpenStream(value, *context);
    *nonseekable = value;
}

void TMPEGPlayer::CloseStreamCallback(void* user, void* context) {
    auto* self = static_cast<TMPEGPlayer*>(user);
    if (self->OnCloseStream) self->OnCloseStream(context);
}

void TMPEGPlayer::RestartStreamCallback(void* user, void* context, MpegBool* res) {
    auto* self = static_cast<TMPEGPlayer*>(user);
    bool value = false;
    // Without a handler the restart is refused.
    if (self->OnRestartStream) {
        value = *res != 0;
        self->OnRestartStream(context, value);
    }
    *res = value;
}

void TMPEGPlayer::ReadStreamCallback(void* user, void* context, void* buffer, std::int32_t toRead,
                                     std::int32_t* read, MpegBool* res) {
    auto* self = static_cast<TMPEGPlayer*>(user);
    bool value = false;
    if (self->OnReadStream) {
        value = *res != 0;
        // The handler writes its byte count directly into the library's integer.
        self->OnReadStream(context, buffer, toRead, *read, value);
    }
    *res = value;
}

void TMPEGPlayer::SeekStreamCallback(void* user, void* context, std::int32_t numbytes,
                                     std::int32_t moveMethod, std::int32_t* res) {
    auto* self = static_cast<TMPEGPlayer*>(user);
    // Without a handler the seek fails with -1.
    if (self->OnSeekStream)
        self->OnSeekStream(context, numbytes, moveMethod, *res);
    else
        *res = -1;
}

void TMPEGPlayer::StreamSizeCallback(void* user, void* context, std::int32_t* res) {
    auto* self = static_cast<TMPEGPlayer*>(user);
    // Without a handler the size is reported as -1, unknown.
    if (self->OnGetStreamSize)
        self->OnGetStreamSize(context, *res);
    else
        *res = -1;
}

} // namespace orvel
