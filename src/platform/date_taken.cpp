#include "platform/date_taken.h"

#include "platform/decoded_image.h"
#include "platform/exif_orientation.h"
#include "platform/picture_formats.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace orvel {

namespace {

// "YYYY:MM:DD HH:MM:SS"; cameras differ in the separators, and some leave
// the time blank. A date of zeros is a camera's "unset".
std::optional<DateTaken> parseExifDate(const ExifEntry* entry) {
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
    if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day))
        return std::nullopt;
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
    if (number(11, 2, d.hour) && number(14, 2, d.minute) && number(17, 2, d.second) &&
        d.hour < 24 && d.minute < 60 && d.second < 61)
        return d;
    d.hour = d.minute = d.second = 0;
    return d;
}

std::optional<DateTaken> fileTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::tm tm{};
    const std::time_t t = st.st_mtim.tv_sec;
    if (!localtime_r(&t, &tm)) return std::nullopt;
    return DateTaken{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour,        tm.tm_min,     std::min(tm.tm_sec, 60)};
}

} // namespace

std::optional<DateTaken> exifDateTaken(std::span<const std::uint8_t> file) {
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
    for (const auto& source : sources)
        if (auto date = parseExifDate(exif_content_get_entry(data->ifd[source.ifd], source.tag)))
            return date;
    return std::nullopt;
}

std::optional<DateTaken> pictureDateTaken(const std::string& path) {
    const PictureFormat* format = PictureFormats::find(PictureFormats::extensionOf(path));
    if (format && format->orientation == OrientationSource::Exif) {
        // The EXIF segment follows the start of the file and holds at most 64 KiB.
        PictureMemory bytes;
        std::size_t size = 0;
        if (readPictureFile(path, bytes, size, std::size_t(1) << 17) == LoadError::None)
            if (auto date = exifDateTaken({bytes.get(), size})) return date;
    }
    return fileTime(path);
}

std::string formatDate(const DateTaken& date, const std::locale& locale) {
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
