#include "show/time_ago.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(TimeAgo, CountsCalendarDaysThenWeeksMonthsAndYears) {
    const DateTaken today{2024, 3, 15, 9, 0, 0};
    const struct {
        DateTaken taken;
        const char* expected;
    } cases[] = {
        {{2024, 3, 15, 23, 59, 59}, "today"},
        {{2024, 3, 20, 0, 0, 0}, "today"}, // a camera clock ahead
        {{2024, 3, 14, 23, 59, 59}, "yesterday"},
        {{2024, 3, 13, 0, 0, 0}, "2 days ago"},
        {{2024, 3, 9, 0, 0, 0}, "6 days ago"},
        {{2024, 3, 8, 0, 0, 0}, "1 week ago"},
        {{2024, 2, 29, 0, 0, 0}, "2 weeks ago"}, // across a leap day
        {{2024, 2, 10, 0, 0, 0}, "4 weeks ago"}, // 34 days
        {{2024, 2, 9, 0, 0, 0}, "1 month ago"},  // 35 days
        {{2024, 1, 15, 0, 0, 0}, "2 months ago"},
        {{2023, 3, 16, 0, 0, 0}, "11 months ago"},
        {{2023, 3, 15, 0, 0, 0}, "1 year ago"},
        {{2022, 3, 16, 0, 0, 0}, "1 year ago"},
        {{2018, 1, 1, 0, 0, 0}, "6 years ago"},
        {{2024, 2, 31, 0, 0, 0}, "2 weeks ago"}, // a day the month lacks counts as its last
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeAgo(c.taken, today), c.expected)
            << c.taken.year << "-" << c.taken.month << "-" << c.taken.day;
    EXPECT_EQ(TimeAgo({2023, 12, 31}, {2024, 1, 1}), "yesterday"); // across a year's end
}

} // namespace
} // namespace orvel
