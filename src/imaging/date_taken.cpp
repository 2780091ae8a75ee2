/*
 * Turns EXIF date text and file times into DateTaken values and formats dates in a locale. Times
 * from the clock go through localtime_r, so they come out in the process's local zone. localNow
 * falls back to 1970-01-01 when that conversion fails.
 */
#include "imaging/date_taken.h"

#include "os/file_system.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace orvel {

namespace {

std::optional<DateTaken> localDate(std::time_t t) {
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return std::nullopt;
    // tm_sec is capped at 60, the same upper bound parseExifDate accepts for a leap second.
    return DateTaken{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour,        tm.tm_min,     std::min(tm.tm_sec, 60)};
}

} // namespace

// Cameras differ in the separators, and some leave the time blank. A date of
// zeros is a camera's "unset".
std::optional<DateTaken> parseExifDate(std::string_view text) {
    // Only the first 19 characters, the date and time, are read; any trailing text is ignored.
    text = text.substr(0, 19);
    auto number = [text](std::size_t at, std::size_t digits, int& out) {
        // A field past the text's end fails, so a bare date such as "2021:05:06" leaves the time
        // unreadable.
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
    // The separators are never checked, so "2021-05-06" and "2021:05:06" read alike.
    if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day))
        return std::nullopt;
    // The day is checked only against 31, not against its month. A date of zeros fails here on its
    // year.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
    if (number(11, 2, d.hour) && number(14, 2, d.minute) && number(17, 2, d.second) &&
        d.hour < 24 && d.minute < 60 && d.second < 61)
        return d;
    // The date stays valid when any time field fails, and all three time fields fall back to zero
    // together.
    d.hour = d.minute = d.second = 0;
    return d;
}

std::optional<DateTaken> fileModifiedDate(const std::string& path) {
    if (!AskablePath(path)) return std::nullopt;
    const FileStatus st = InstalledFileSystem().Status(path);
    if (st.kind != FileStatus::Kind::File) return std::nullopt;
    constexpr long long kNsPerSecond = 1000000000LL;
    // Whole seconds, rounded down also before 1970.
    return localDate(
        std::time_t(st.mtimeNs / kNsPerSecond - (st.mtimeNs % kNsPerSecond < 0 ? 1 : 0)));
}

DateTaken localNow() {
    return localDate(std::time(nullptr)).value_or(DateTaken{1970, 1, 1});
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
    // Built once on first use; C++ runs this initialiser only once even when threads call at the
    // same time.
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
