#pragma once
// When a photograph was taken: the date its EXIF block records, else the
// file's modification time. Captions show it; folder orders sort by it.

#include <compare>
#include <cstdint>
#include <locale>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvel {

// A date and time as the camera's clock showed it (EXIF stores no zone), or
// a file time in local time. Ordered oldest first.
struct DateTaken {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    auto operator<=>(const DateTaken&) const = default;
};

// An EXIF date's text, "YYYY:MM:DD HH:MM:SS"; none when it holds no valid
// date. A missing or damaged time reads as midnight.
std::optional<DateTaken> parseExifDate(std::string_view text);

// The date an EXIF block gives for when its picture was taken: the original
// date, else the date digitised, else the primary picture's date. `file` is a
// JPEG's head (its APP1 segment whole) or a bare block starting "Exif\0\0".
// None when the block, the tags or a valid date are missing.
std::optional<DateTaken> exifDateTaken(std::span<const std::uint8_t> file);

// A picture file's date taken: the EXIF date where its format carries EXIF
// beside the pixels (JPEG, PNG, WebP, HEIF, AVIF, TIFF), else its
// modification time. None when the file cannot be read. Any thread.
std::optional<DateTaken> pictureDateTaken(const std::string& path);

// The file's modification time, in local time; none when it is no file.
std::optional<DateTaken> fileModifiedDate(const std::string& path);

// The local date and time now.
DateTaken localNow();

// The date (without its time) in the locale's own short form, as strftime's %x.
std::string formatDate(const DateTaken& date, const std::locale& locale);

// The locale the environment chooses for dates (LC_TIME, LANG), else the
// classic one. Read once; any thread.
const std::locale& userLocale();

} // namespace orvel
