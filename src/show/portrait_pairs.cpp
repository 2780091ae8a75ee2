/*
 * Chooses which upcoming portrait stands beside a portrait on a landscape screen. ChoosePartner
 * walks `upcoming` in order and remembers the first usable portrait. It returns the first one
 * taken within kOutingSeconds of `first`, or else that nearest one.
 */
#include "show/portrait_pairs.h"

#include <cstdlib>

#include "imaging/portrait_pair.h"

namespace orvel {

namespace {

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
long long DaysFromCivil(int year, int month, int day) {
    // Counting January and February with the year before puts the leap day last. For 1970-01-01:
    // year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4*146097 + 135080 -
    // 719468 = 0.
    year -= month <= 2;
    // Rounds negative years down to their era.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

long long SecondsOf(const DateTaken& d) {
    return DaysFromCivil(d.year, d.month, d.day) * 86400 + d.hour * 3600 + d.minute * 60 + d.second;
}

} // namespace

long long SecondsBetween(const DateTaken& a, const DateTaken& b) {
    return std::llabs(SecondsOf(a) - SecondsOf(b));
}

int ChoosePartner(TSize control, const std::string& first, std::span<const std::string> upcoming,
                  const PartnerReaders& read) {
    if (control.cx <= control.cy) return -1; // a portrait screen shows one at a time
    const std::optional<TSize> shape = read.shape(first);
    if (!shape || !IsPortrait(*shape)) return -1;
    int nearest = -1;
    // Outer empty: not read yet; inner empty: `first` has no date.
    std::optional<std::optional<DateTaken>> firstDate; // read once, when a portrait is found
    for (std::size_t i = 0; i < upcoming.size(); ++i) {
        const std::string& entry = upcoming[i];
        if (entry == first) continue;
        const std::optional<TSize> size = read.shape(entry);
        if (!size || !IsPortrait(*size) || !read.usable(entry)) continue;
        if (nearest < 0) nearest = int(i);
        if (!firstDate) firstDate = read.date(first);
        if (!*firstDate) return nearest; // no date to match: the nearest
        if (const std::optional<DateTaken> date = read.date(entry);
            date && SecondsBetween(**firstDate, *date) <= kOutingSeconds)
            return int(i);
    }
    // No portrait within an outing: the nearest one, or -1 when none was usable.
    return nearest;
}

} // namespace orvel
