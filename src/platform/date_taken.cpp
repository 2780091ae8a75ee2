/*
 * Finds the day a photo was taken. For formats whose orientation comes from EXIF, it reads the
 * file's head, walks the JPEG segments to the APP1 Exif segment, and has readExifBlock and libexif
 * read it, trying the original, digitized and plain date tags in that order. Without an EXIF date
 * it falls back to the file's modification time in local time. formatDate writes a date in a
 * locale's short form, and userLocale supplies the environment's locale, or the classic one if the
 * machine lacks it.
 */
#include "platform/date_taken.h"

#include "platform/exif_orientation.h"
#include "platform/file_system.h"
#include "platform/picture_formats.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <memory>
#include <sstream>
#include <vector>

namespace orvel {

namespace {

// "YYYY:MM:DD HH:MM:SS"; cameras differ in the separators, and some leave
// the time blank. A date of zeros is a camera's "unset".
std::optional<DateTaken> parseExifDate(const ExifEntry* entry) {
    // At least the ten date characters are needed; at most the first 19 are read, which cuts off
    // any trailing null or extra text.
    if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data || entry->size < 10)
        return std::nullopt;
    const std::string text(reinterpret_cast<const char*>(entry->data),
                           std::min<std::size_t>(entry->size, 19));
    auto number = [&text](std::size_t at, std::size_t digits, int& out) {
        if (at + digits > text.size()) return false;
        int v = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            v = v * 10 + (text[i] - '0');
        }
        out = v;
        return true;
    };
    DateTaken d;
    // Digits are read at fixed places (year 0–3, month 5–6, day 8–9), so the separators between
    // them are never checked; a year of zeros fails the year < 1 test.
    if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day))
        return std::nullopt;
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
    // The time fields sit at 11, 14 and 17; a seconds value of 60 is let through for a leap
    // second. A blank or bad time keeps the date at midnight.
    if (number(11, 2, d.hour) && number(14, 2, d.minute) && number(17, 2, d.second) &&
        d.hour < 24 && d.minute < 60 && d.second < 61)
        return d;
    d.hour = d.minute = d.second = 0;
    return d;
}

// Ordering a library by date reads this for every photo: only the file's
// first bytes are read, then the EXIF segment itself, never the picture.
constexpr std::size_t kHeadBytes = 4096;
constexpr std::size_t kSearchedBytes = 256 * 1024;
constexpr int kMostSegments = 16;

class FileHead {
  public:
    // The head shrinks to the bytes actually read, so a short file gives a short head and later
    // reads past it go to the file.
    explicit FileHead(ReadableFile& file) : file_(file) {
        head_.resize(kHeadBytes);
        head_.resize(file_.ReadAt(0, head_.data(), head_.size()));
    }
    // The bytes [offset, offset + size), from the head when it holds them;
    // false when the file is shorter.
    bool Get(std::size_t offset, std::size_t size, std::vector<std::uint8_t>& out) const {
        out.resize(size);
        // Requests inside the head are served from memory; others read the file and fail on a
        // short read.
        if (offset + size <= head_.size()) {
            std::copy_n(head_.begin() + std::ptrdiff_t(offset), size, out.begin());
            return true;
        }
        return file_.ReadAt(offset, out.data(), size) == size;
    }

  private:
    ReadableFile& file_;
    std::vector<std::uint8_t> head_;
};

// The APP1 segment holding "Exif\0\0" among the segments before the picture data.
std::optional<std::vector<std::uint8_t>> jpegExifSegment(const FileHead& file) {
    std::vector<std::uint8_t> bytes;
    // A JPEG begins with the marker 0xFF 0xD8; anything else is not searched.
    if (!file.Get(0, 2, bytes) || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
    std::size_t at = 2;
    // The search stops after 16 segments or beyond 256 KiB, so a file with many segments or
    // garbage ends early.
    for (int segment = 0; segment < kMostSegments && at < kSearchedBytes; ++segment) {
        if (!file.Get(at, 4, bytes) || bytes[0] != 0xFF) return std::nullopt;
        const std::uint8_t marker = bytes[1];
        if (marker == 0xDA || marker == 0xD9) return std::nullopt; // the picture data begins
        // The big-endian length counts its own two bytes: at offset 2 with length 16, the payload
        // is the 14 bytes at 6–19 and the next marker sits at 20.
        const std::size_t length = std::size_t(bytes[2]) << 8 | bytes[3];
        if (length < 2) return std::nullopt;
        // A length of at least 8 gives at least 6 payload bytes, enough to compare against the
        // Exif signature.
        if (marker == 0xE1 && length >= 8) {
            if (!file.Get(at + 4, length - 2, bytes)) return std::nullopt;
            static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
            if (std::equal(std::begin(kExif), std::end(kExif), bytes.begin())) return bytes;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> jpegExifSegment(const std::string& path) {
    if (!AskablePath(path)) return std::nullopt;
    // Never a pipe named like a photo: it must not stop the start-up.
    const std::unique_ptr<ReadableFile> file = InstalledFileSystem().OpenRegular(path);
    if (!file) return std::nullopt;
    return jpegExifSegment(FileHead(*file));
}

std::optional<DateTaken> fileTime(const std::string& path) {
    if (!AskablePath(path)) return std::nullopt;
    // Only a regular file yields a time; a folder or a missing path gives nothing.
    const FileStatus st = InstalledFileSystem().Status(path);
    if (st.kind != FileStatus::Kind::File) return std::nullopt;
    constexpr long long kNsPerSecond = 1000000000LL;
    // Whole seconds, rounded down also before 1970.
    const std::time_t t =
        std::time_t(st.mtimeNs / kNsPerSecond - (st.mtimeNs % kNsPerSecond < 0 ? 1 : 0));
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return std::nullopt;
    // Seconds are capped at 60, which the EXIF parser also allows.
    return DateTaken{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour,        tm.tm_min,     std::min(tm.tm_sec, 60)};
}

} // namespace

std::optional<DateTaken> exifDateTaken(std::span<const std::uint8_t> file) {
    // An empty span never reaches readExifBlock.
    if (file.empty()) return std::nullopt;
    const ExifBlock data = readExifBlock(file);
    if (!data) return std::nullopt;
    const struct {
        ExifIfd ifd;
        ExifTag tag;
    } sources[] = {
        {EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL},
        {EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED},
        {EXIF_IFD_0, EXIF_TAG_DATE_TIME},
    };
    // A tag that is absent gives a null entry, which parseExifDate rejects, so the next source is
    // tried.
    for (const auto& source : sources)
        if (auto date = parseExifDate(exif_content_get_entry(data->ifd[source.ifd], source.tag)))
            return date;
    return std::nullopt;
}

std::optional<DateTaken> pictureDateTaken(const std::string& path) {
    const PictureFormat* format = PictureFormats::find(PictureFormats::extensionOf(path));
    // Only formats that keep their orientation in EXIF are searched; a file that is not a JPEG
    // fails the start marker check and falls through to the file time.
    if (format && format->orientation == OrientationSource::Exif)
        if (const auto segment = jpegExifSegment(path))
            if (auto date = exifDateTaken(*segment)) return date;
    return fileTime(path);
}

std::string formatDate(const DateTaken& date, const std::locale& locale) {
    // Fields not set stay zero; %x uses only the date fields.
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = date.hour;
    tm.tm_min = date.minute;
    tm.tm_sec = date.second;
    std::ostringstream out;
    out.imbue(locale);
    out << std::put_time(&tm, "%x");
    return out.str();
}

const std::locale& userLocale() {
    // The static is built once, on first use; std::locale("") throws runtime_error when the
    // environment names a locale that is not installed.
    static const std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic(); // a locale the machine lacks
        }
    }();
    return locale;
}

} // namespace orvel
