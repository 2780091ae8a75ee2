#include "show/time_ago.h"

#include <algorithm>
#include <chrono>

namespace orvel {

namespace {

std::string Count(int n, const char* unit) {
    return std::to_string(n) + ' ' + unit + (n == 1 ? "" : "s") + " ago";
}

std::chrono::sys_days Day(const DateTaken& d) {
    using namespace std::chrono;
    // An impossible day (the 31st of a short month) counts from the month's last.
    const year_month_day ymd{year(d.year), month(unsigned(d.month)), day(unsigned(d.day))};
    return ymd.ok() ? sys_days(ymd) : sys_days(ymd.year() / ymd.month() / last);
}

} // namespace

std::string TimeAgo(const DateTaken& taken, const DateTaken& today) {
    const auto days = (Day(today) - Day(taken)).count();
    if (days <= 0) return "today";
    if (days == 1) return "yesterday";
    if (days < 7) return Count(int(days), "day");
    if (days < 35) return Count(int(days / 7), "week");
    int months = (today.year - taken.year) * 12 + (today.month - taken.month);
    if (today.day < taken.day) --months; // the month is not yet full
    if (months < 12) return Count(std::max(months, 1), "month");
    return Count(months / 12, "year");
}

} // namespace orvel
