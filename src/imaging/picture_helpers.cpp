/*
 * Decodes pictures and reads their metadata in separate helper processes, so that a decoder's
 * fault on a stranger's file ends only the helper. The saver opens the file, hands its descriptor
 * with a fixed-layout WireRequest to a helper taken from a pool, and waits for replies in a fixed
 * order: for a picture, first WireBegun with the declared pixel count, which sets the deadline,
 * then WireDone with the pixels in a sealed memory file; for facts, one WireFacts. Every reply is
 * checked as hostile before use. Helpers go back to a mutex-guarded pool of at most four, unless
 * they report that they are retiring after using too much processor time.
 */
#include "imaging/picture_helpers.h"

#include "base/text_encoding.h"
#include "imaging/declared_size.h"
#include "os/helper_process.h"
#include "os/library_output.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace orvel {

namespace {

// The one installed PictureHelpers; InstallPictureHelpers swaps it and returns the one before.
std::atomic<PictureHelpers*> installedHelpers{nullptr};

// ---- what passes between the saver and a helper ----

constexpr std::uint32_t kWireVersion = 2;
// A one-byte message the helper echoes back unchanged; any other message must be exactly one
// WireRequest.
constexpr std::uint8_t kPing = 'P';

// Sent as raw bytes, so saver and helper must share this layout; the helper refuses a request
// whose version differs. The extension keeps a terminating zero, so it holds at most 15
// characters.
struct WireRequest {
    std::uint32_t version = kWireVersion;
    std::uint32_t color = 0;
    std::int32_t width = 0, height = 0;
    std::uint8_t autoRotate = 0, compose = 0, fit = 0, enlarge = 0, fill = 0;
    std::uint8_t facts = 0; // the file's metadata, not its picture
    char extension[16] = {};
};

// Each reply begins with its kind, so awaitReply can tell a reply out of turn from the expected
// one.
enum class Reply : std::uint32_t { Begun = 1, Done = 2, Facts = 3 };

// The file's metadata: its one reply to a request for facts.
struct WireFacts {
    Reply kind = Reply::Facts;
    std::uint8_t hasDate = 0, hasPosition = 0;
    std::uint8_t retiring = 0; // the helper ends after this file
    // Unchecked in transit; takeFacts drops a date outside the calendar ranges.
    std::int32_t date[6] = {}; // year, month, day, hour, minute, second
    double lat = 0, lon = 0;
    // Zero-terminated; wireFacts fills at most 1023 bytes.
    char description[1024] = {};
};

// Sent once the helper has the file and has read its header.
struct WireBegun {
    Reply kind = Reply::Begun;
    // Width times height from the header; 0 when the header gives no size, which leaves the base
    // deadline.
    std::uint64_t pixels = 0;
};

// How the pixels in the shared block are laid out: Plain is colour rows only, Alpha adds one byte
// per pixel.
enum class Kind : std::int32_t { None = 0, Plain = 1, Alpha = 2 };

// The prepared picture; its pixels follow in the shared block: the colour
// rows at the bitmap's stride, then for Alpha one byte per pixel.
struct WireDone {
    Reply kind = Reply::Done;
    std::int32_t error = 0;
    // Taken by the saver only within 0..4.
    std::int32_t replacingSteps = 0;
    // Left, top, right, bottom; kept only when it lies inside the picture.
    std::int32_t area[4] = {};
    Kind graphic = Kind::None;
    std::int32_t width = 0, height = 0;
    std::uint8_t retiring = 0; // the helper ends after this picture
    // Zero-terminated by the helper; takePicture still stops at 208 bytes if no zero comes.
    char reason[208] = {};
};

// Views a plain struct as the bytes sent over the wire.
template <class T> std::span<const std::uint8_t> bytesOf(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return {reinterpret_cast<const std::uint8_t*>(&value), sizeof value};
}

// Accepts only a message of exactly the struct's size, so a reply is never partly filled from a
// short or long message.
template <class T> bool read(const HelperMessage& message, T& value) {
    if (message.bytes.size() != sizeof value) return false;
    std::memcpy(&value, message.bytes.data(), sizeof value);
    return true;
}

// Rounds a row up to a multiple of four bytes: a row of 9 bytes takes 12.
std::size_t strideOf(int width) {
    return (std::size_t(width) * Bitmap::kBytesPerPixel + 3) & ~std::size_t(3);
}

#if defined(ORVEL_SANITIZED)
// Every deadline here is multiplied by this.
constexpr int kSlowdown = 4; // a sanitizer's checks slow decoding this much
#else
constexpr int kSlowdown = 1;
#endif

// A helper retires once it has used this much processor time, well before
// its limit, so that a saver running all night never meets the limit mid-picture.
constexpr double kRetireSeconds = 600;
// The hard processor-time limit given to helpers; kRetireSeconds is a third of it.
constexpr int kCpuLimitSeconds = 1800;

// The helpers kept waiting; more run only while pictures overlap.
constexpr std::size_t kMostWaiting = 4;

void say(const std::string& name, const std::string& reason) {
    WriteLogLine(name + ": " + reason);
}

// The words logged for an error; a value outside the enum reads as damaged.
const char* describe(LoadError error) {
    switch (error) {
    case LoadError::None:
        return "shown";
    case LoadError::CannotOpen:
        return "cannot be opened";
    case LoadError::UnknownFormat:
        return "not a picture of its kind";
    case LoadError::Corrupt:
        return "damaged";
    case LoadError::TooLarge:
        return "too large";
    }
    return "damaged";
}

// The picture a helper handed over, checked as if hostile: the helper ran a
// decoder on a stranger's file and may be under its control.
PreparedPicture takePicture(const WireDone& done, OwnedDescriptor pixels) {
    PreparedPicture out;
    const auto error = LoadError(done.error);
    // The raw code is range-checked before it is trusted as a LoadError.
    if (done.error < int(LoadError::None) || done.error > int(LoadError::TooLarge)) {
        out.error = LoadError::Corrupt;
        return out;
    }
    out.error = error;
    out.reason.assign(done.reason, strnlen(done.reason, sizeof done.reason));
    if (error != LoadError::None) return out;
    const int w = done.width, h = done.height;
    const bool alpha = done.graphic == Kind::Alpha;
    // The size passes the picture budget before anything of w by h is allocated.
    if ((done.graphic != Kind::Plain && !alpha) || w <= 0 || h <= 0 || !pictureSizeAllowed(w, h)) {
        out.error = LoadError::Corrupt;
        return out;
    }
    // The byte counts come from the checked width and height, never from the helper.
    const std::size_t colourBytes = strideOf(w) * std::size_t(h);
    const std::size_t alphaBytes = alpha ? std::size_t(w) * std::size_t(h) : 0;
    Bitmap colour = Bitmap::uninitialized(w, h);
    std::unique_ptr<std::uint8_t[]> mask;
    if (alpha) mask = std::make_unique<std::uint8_t[]>(alphaBytes);
    // The memory file must be sealed at the expected size, and the local bitmap's rows must have
    // the wire stride, or rows would be read askew; any failure makes the picture Corrupt.
    if (!pixels.valid() || !IsSealedMemoryFile(pixels.get(), colourBytes + alphaBytes) ||
        std::size_t(colour.stride()) != strideOf(w) ||
        !ReadFileAt(pixels.get(), 0, colour.data(), colourBytes) ||
        (alpha && !ReadFileAt(pixels.get(), colourBytes, mask.get(), alphaBytes))) {
        out.error = LoadError::Corrupt;
        return out;
    }
    if (alpha) {
        out.graphic = std::make_unique<AlphaGraphic>(std::move(colour), std::move(mask));
    } else {
        out.graphic = std::make_unique<BitmapGraphic>(std::move(colour));
    }
    // The same range holds for pictures decoded in this process.
    out.replacingSteps = std::clamp(done.replacingSteps, 0, 4);
    const TRect area{done.area[0], done.area[1], done.area[2], done.area[3]};
    // An area outside the picture or inverted is left at its default.
    if (area.Left >= 0 && area.Top >= 0 && area.Right <= w && area.Bottom <= h &&
        area.Left <= area.Right && area.Top <= area.Bottom)
        out.area = area;
    return out;
}

// The metadata a helper read, checked as if hostile; what fails a check is
// left out.
PictureFacts takeFacts(const WireFacts& wire) {
    PictureFacts facts;
    const DateTaken d{wire.date[0], wire.date[1], wire.date[2],
                      wire.date[3], wire.date[4], wire.date[5]};
    // Each part is checked by its own range; a day up to 31 whatever the month, and a second of 60
    // is allowed.
    if (wire.hasDate && d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 &&
        d.day >= 1 && d.day <= 31 && d.hour >= 0 && d.hour < 24 && d.minute >= 0 && d.minute < 60 &&
        d.second >= 0 && d.second <= 60)
        facts.date = d;
    // A position that is not finite or outside the globe's ranges is dropped.
    if (wire.hasPosition && std::isfinite(wire.lat) && std::isfinite(wire.lon) &&
        std::abs(wire.lat) <= 90 && std::abs(wire.lon) <= 180)
        facts.position = GeoPoint{wire.lat, wire.lon};
    std::string description(wire.description, strnlen(wire.description, sizeof wire.description));
    // A description that is not valid UTF-8 is dropped whole.
    if (IsValidUtf8(description)) facts.description = std::move(description);
    return facts;
}

// Waits for the helper's next reply, of T's kind; why that failed, or
// nothing. A helper that is late or out of turn is ended.
template <class T>
std::string awaitReply(HelperProcess& helper, int timeoutMs, std::string late,
                       HelperMessage& message, T& reply) {
    // Returns an empty string on success and otherwise the reason, which the caller logs.
    switch (helper.Receive(message, timeoutMs)) {
    case HelperProcess::Wait::TimedOut:
        // Killed so that a stuck helper is never given back to the pool.
        helper.Kill();
        return late;
    case HelperProcess::Wait::Ended:
        return "the decoder ended early (" + helper.EndReason() + ")";
    case HelperProcess::Wait::Message:
        break;
    }
    // T{}.kind is the kind a reply of type T must carry; a wrong size or kind ends the helper.
    if (!read(message, reply) || reply.kind != T{}.kind) {
        helper.Kill();
        return "the decoder answered out of turn";
    }
    return {};
}

} // namespace

// For 24 million pixels: 24M / 8M = 3, so 3000 + 3000 = 6000 ms; the extra stops at 120 s, reached
// at 960 million pixels.
int PreparationDeadlineMs(std::uint64_t pixels) {
    // A few seconds, and one more for each 8 million pixels: a 24-megapixel
    // photograph decodes in well under a second.
    const std::uint64_t extra = std::min<std::uint64_t>(pixels / 8'000'000, 120) * 1000;
    return int((3000 + extra) * kSlowdown);
}

// The memory and processor-time limits each helper is started with.
HelperLimits PictureHelperLimits() {
    // The file, the decoded picture, a flattened and a fitted copy, with room
    // for the libraries and their threads.
    return {8 * kMaxPictureBytes, kCpuLimitSeconds};
}

int TakeUpDeadlineMs() {
    return 3000 * kSlowdown;
}

PictureHelpers::PictureHelpers(std::string program) : program_(std::move(program)) {}

PictureHelpers::~PictureHelpers() = default;

// Reuses the newest waiting helper, else starts one outside the lock; null when none can start.
std::unique_ptr<HelperProcess> PictureHelpers::Take() {
    {
        const std::lock_guard lock(mutex_);
        if (!waiting_.empty()) {
            std::unique_ptr<HelperProcess> helper = std::move(waiting_.back());
            waiting_.pop_back();
            return helper;
        }
    }
    return HelperProcess::Start(program_);
}

// A helper beyond the fourth waiting one is destroyed when its pointer goes out of scope.
void PictureHelpers::GiveBack(std::unique_ptr<HelperProcess> helper) {
    const std::lock_guard lock(mutex_);
    if (waiting_.size() < kMostWaiting) waiting_.push_back(std::move(helper));
}

std::size_t PictureHelpers::Waiting() const {
    const std::lock_guard lock(mutex_);
    return waiting_.size();
}

std::vector<long long> PictureHelpers::WaitingPids() const {
    const std::lock_guard lock(mutex_);
    std::vector<long long> pids;
    for (const auto& helper : waiting_)
        pids.push_back(helper->Pid());
    return pids;
}

// A helper that does not echo the ping in time is dropped rather than given back.
bool PictureHelpers::Works() {
    std::unique_ptr<HelperProcess> helper = Take();
    if (!helper) return false;
    HelperMessage answer;
    const std::uint8_t ping[] = {kPing};
    if (!helper->Send(ping) ||
        helper->Receive(answer, TakeUpDeadlineMs()) != HelperProcess::Wait::Message ||
        answer.bytes != std::vector<std::uint8_t>{kPing})
        return false;
    GiveBack(std::move(helper));
    return true;
}

PreparedPicture PictureHelpers::Prepare(const PictureRequest& request) {
    PreparedPicture out;
    // Logs the reason with the file name; the early returns below stay silent.
    const auto fail = [&](LoadError error, std::string reason) {
        out.graphic.reset();
        out.error = error;
        out.reason = std::move(reason);
        say(request.fileName, out.reason);
        return std::move(out);
    };
    OpenedFile file = OpenRegularFile(request.fileName, kMaxPictureBytes);
    if (file.status == OpenedFile::Outcome::Missing) {
        out.error = LoadError::CannotOpen;
        return out;
    }
    if (file.status == OpenedFile::Outcome::TooLarge) {
        out.error = LoadError::TooLarge;
        return out;
    }
    WireRequest wire;
    wire.color = request.color;
    wire.width = request.width;
    wire.height = request.height;
    wire.autoRotate = request.autoRotate;
    wire.compose = request.compose;
    wire.fit = request.fit;
    wire.enlarge = request.enlarge;
    wire.fill = std::uint8_t(request.fill);
    const std::string extension = PictureFormats::extensionOf(request.fileName);
    // An extension with no room for the terminating zero cannot be named to the helper.
    if (extension.size() >= sizeof wire.extension) {
        out.error = LoadError::UnknownFormat;
        return out;
    }
    std::memcpy(wire.extension, extension.data(), extension.size());

    std::unique_ptr<HelperProcess> helper = Hand(bytesOf(wire), file.descriptor.get());
    if (!helper) return fail(LoadError::Corrupt, "the decoding helper cannot start");
    // The saver's own descriptor is closed once it has gone to the helper.
    file.descriptor.reset();
    HelperMessage message;
    WireBegun begun;
    // Two waits: the take-up deadline until the helper has read the header, then a deadline sized
    // by the declared pixels.
    if (std::string failed = awaitReply(*helper, TakeUpDeadlineMs(),
                                        "the decoder did not start in time", message, begun);
        !failed.empty())
        return fail(LoadError::Corrupt, std::move(failed));
    const int deadline = PreparationDeadlineMs(begun.pixels);
    WireDone done;
    if (std::string failed = awaitReply(*helper, deadline,
                                        "decoding took longer than " +
                                            std::to_string(deadline / 1000) + " s and was stopped",
                                        message, done);
        !failed.empty())
        return fail(LoadError::Corrupt, std::move(failed));
    // Allocating for a large picture may throw; that is reported as too large.
    try {
        out = takePicture(done, std::move(message.descriptor));
    } catch (const std::bad_alloc&) {
        out = PreparedPicture{};
        out.error = LoadError::TooLarge;
    }
    // A retiring helper is let go, not pooled.
    if (!done.retiring) GiveBack(std::move(helper));
    if (out.error != LoadError::None)
        say(request.fileName, out.reason.empty() ? describe(out.error) : out.reason);
    return out;
}

// Sends the request with the file's descriptor to a pooled helper, else to one freshly started.
std::unique_ptr<HelperProcess> PictureHelpers::Hand(std::span<const std::uint8_t> request,
                                                    int descriptor) {
    std::unique_ptr<HelperProcess> helper = Take();
    if (helper && helper->Send(request, descriptor)) return helper;
    // A waiting helper may have died since; one fresh one is tried.
    helper = HelperProcess::Start(program_);
    if (helper && helper->Send(request, descriptor)) return helper;
    return nullptr;
}

// Any failure gives empty facts; a file that is missing, too large or otherwise not opened gives
// them without a log line.
PictureFacts PictureHelpers::ReadFacts(const std::string& path) {
    OpenedFile file = OpenRegularFile(path, kMaxPictureBytes);
    if (file.status != OpenedFile::Outcome::Opened) return {};
    WireRequest wire;
    wire.facts = 1;
    const std::string extension = PictureFormats::extensionOf(path);
    if (extension.size() >= sizeof wire.extension) return {};
    std::memcpy(wire.extension, extension.data(), extension.size());
    std::unique_ptr<HelperProcess> helper = Hand(bytesOf(wire), file.descriptor.get());
    if (!helper) {
        say(path, "the decoding helper cannot start");
        return {};
    }
    file.descriptor.reset();
    HelperMessage message;
    WireFacts reply;
    // With the base deadlines this waits 3000 + 3000 = 6000 ms, times the slowdown.
    if (std::string failed =
            awaitReply(*helper, TakeUpDeadlineMs() + PreparationDeadlineMs(0),
                       "reading its metadata took too long and was stopped", message, reply);
        !failed.empty()) {
        say(path, failed);
        return {};
    }
    if (!reply.retiring) GiveBack(std::move(helper));
    return takeFacts(reply);
}

PictureHelpers* InstallPictureHelpers(PictureHelpers* helpers) {
    return installedHelpers.exchange(helpers);
}

PictureHelpers* InstalledPictureHelpers() {
    return installedHelpers.load();
}

// ---- the helper's side ----

namespace {

// The facts as they go to the saver; a description longer than the room
// is cut where a character begins.
WireFacts wireFacts(const PictureFacts& facts) {
    // A cut falling inside a multi-byte character moves back past its continuation bytes
    // (10xxxxxx), so the text ends before that character's first byte.
    WireFacts wire;
    if (facts.date) {
        const DateTaken& d = *facts.date;
        const std::int32_t date[6] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
        std::memcpy(wire.date, date, sizeof date);
        wire.hasDate = 1;
    }
    if (facts.position) {
        wire.lat = facts.position->lat;
        wire.lon = facts.position->lon;
        wire.hasPosition = 1;
    }
    std::size_t length = std::min(facts.description.size(), sizeof wire.description - 1);
    while (length < facts.description.size() && length > 0 &&
           (std::uint8_t(facts.description[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(wire.description, facts.description.data(), length);
    return wire;
}

// Lays the prepared picture into a sealed memory file.
OwnedDescriptor share(const Graphic& graphic, WireDone& done) {
    // Only BitmapGraphic and AlphaGraphic can be shared; any other graphic gives no descriptor,
    // which the caller reports as too large.
    const Bitmap* colour = nullptr;
    const std::uint8_t* alpha = nullptr;
    if (const auto* plain = dynamic_cast<const BitmapGraphic*>(&graphic)) {
        colour = &plain->bitmap();
        done.graphic = Kind::Plain;
    } else if (const auto* blended = dynamic_cast<const AlphaGraphic*>(&graphic)) {
        colour = &blended->colour();
        alpha = blended->alpha();
        done.graphic = Kind::Alpha;
    } else {
        return {};
    }
    done.width = colour->width();
    done.height = colour->height();
    const std::size_t colourBytes = colour->byteSize();
    // The saver expects colour bytes of stride times height followed by these.
    const std::size_t alphaBytes = alpha ? std::size_t(done.width) * std::size_t(done.height) : 0;
    const std::span<const std::uint8_t> parts[] = {{colour->data(), colourBytes},
                                                   {alpha, alphaBytes}};
    return MakeSealedMemoryFile(parts);
}

} // namespace

// Serves requests until the link to the saver ends or the helper retires (0), or a request is
// malformed (1).
int ServePictures() {
    for (;;) {
        HelperMessage message;
        if (!ReceiveFromSaver(message)) return 0;
        if (message.bytes == std::vector<std::uint8_t>{kPing}) {
            if (!SendToSaver(message.bytes)) return 0;
            continue;
        }
        WireRequest wire;
        if (!read(message, wire) || wire.version != kWireVersion || !message.descriptor.valid())
            return 1;
        // The extension is zero-terminated here whatever the saver sent.
        wire.extension[sizeof wire.extension - 1] = 0;
        PictureRequest request;
        // The helper never sees the real path; the name only carries the extension that picks the
        // format.
        request.fileName = std::string("picture") + wire.extension;
        request.color = wire.color;
        request.width = wire.width;
        request.height = wire.height;
        request.autoRotate = wire.autoRotate;
        request.compose = wire.compose;
        request.fit = wire.fit;
        request.enlarge = wire.enlarge;
        // A fill value past the last mode becomes BlurredBars.
        request.fill = TFillMode(std::min<int>(wire.fill, int(TFillMode::BlurredBars)));

        const MappedFile file(message.descriptor.get());
        message.descriptor.reset();
        if (wire.facts) {
            WireFacts facts = wireFacts(readPictureFactsBytes(file.bytes(), wire.extension));
            // Checked after each file, so a helper retires between files and the saver stops
            // pooling it.
            facts.retiring = ProcessorSecondsUsed() > kRetireSeconds;
            if (!SendToSaver(bytesOf(facts))) return 0;
            if (facts.retiring) return 0;
            continue;
        }
        WireBegun begun;
        // Negative declared sides count as 0, so the product cannot wrap.
        if (const std::optional<TSize> size = declaredSize(wire.extension, file.bytes()))
            begun.pixels =
                std::uint64_t(std::max(0, size->cx)) * std::uint64_t(std::max(0, size->cy));
        if (!SendToSaver(bytesOf(begun))) return 0;

        WireDone done;
        PreparedPicture prepared;
        std::string said;
        {
            // The first line a library prints while preparing is added to the failure reason.
            const LibraryOutputCapture capture;
            prepared = PreparePictureBytes(file.bytes(), request);
            said = capture.FirstLine();
        }
        OwnedDescriptor pixels;
        if (prepared.error == LoadError::None && prepared.graphic) {
            pixels = share(*prepared.graphic, done);
            if (!pixels.valid()) prepared.error = LoadError::TooLarge;
        } else if (prepared.error == LoadError::None) {
            prepared.error = LoadError::Corrupt;
        }
        // The pixels are already in the memory file, so the picture is released before replying.
        prepared.graphic.reset();
        done.error = int(prepared.error);
        done.replacingSteps = prepared.replacingSteps;
        const TRect& a = prepared.area;
        std::int32_t area[4] = {a.Left, a.Top, a.Right, a.Bottom};
        std::memcpy(done.area, area, sizeof area);
        if (prepared.error != LoadError::None) {
            const std::string reason = said.empty() ? std::string(describe(prepared.error))
                                                    : describe(prepared.error) + (": " + said);
            // The reason is cut to 207 bytes so the last byte stays zero.
            std::memcpy(done.reason, reason.data(),
                        std::min(reason.size(), sizeof done.reason - 1));
        }
        done.retiring = ProcessorSecondsUsed() > kRetireSeconds;
        if (!SendToSaver(bytesOf(done), pixels.get())) return 0;
        if (done.retiring) return 0;
    }
}

} // namespace orvel
