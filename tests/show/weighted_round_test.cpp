// The weighted round over synthetic libraries: each rule measured in numbers,
// the measures printed (and recorded as test properties) so they can be quoted.

#include "show/weighted_round.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>

namespace orvel {
namespace {

// Every deal in this file is measured against this one day, so which entries count as this day's,
// recent or old stays fixed from run to run.
const std::int32_t kToday = DayNumber(2024, 6, 15);

// For each window length, the largest excess of a folder's count in any
// window over floor(W * share): FolderShareBound allows 2.
int WorstWindowExcess(std::span<const RoundEntry> entries, const std::vector<int>& order,
                      std::span<const int> windows) {
    const int total = int(order.size());
    std::map<std::uint32_t, int> sizes;
    for (const RoundEntry& entry : entries)
        ++sizes[entry.folder];
    // Starting at -total lets any measured window replace it; if every window is longer than the
    // round, -total is what comes back.
    int worst = -total;
    for (const auto& [folder, size] : sizes) {
        // prefix[p]: the folder's entries among the first p places.
        std::vector<int> prefix(std::size_t(total) + 1, 0);
        for (int p = 0; p < total; ++p)
            prefix[std::size_t(p) + 1] =
                prefix[std::size_t(p)] +
                (entries[std::size_t(order[std::size_t(p)])].folder == folder);
        for (const int window : windows) {
            // A window longer than the round has no stretch to measure.
            if (window > total) continue;
            int most = 0;
            for (int start = 0; start + window <= total; ++start)
                most = std::max(most,
                                prefix[std::size_t(start + window)] - prefix[std::size_t(start)]);
            // By arithmetic, this value is at most 2 exactly when `most` stays within
            // FolderShareBound, so the tests' limit of 2 means no window broke the bound.
            worst = std::max(worst, most - FolderShareBound(size, total, window) + 2);
        }
    }
    return worst;
}

// True only for a permutation of 0..count-1: a repeated, missing or out-of-range index, or a wrong
// length, makes the sorted copy differ.
bool EachOnce(const std::vector<int>& order, std::size_t count) {
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(count);
    std::iota(all.begin(), all.end(), 0);
    return sorted == all;
}

// Folders given by size; `day(i, folder)` dates entry i.
template <class Day>
std::vector<RoundEntry> Library(std::initializer_list<int> folderSizes, Day day) {
    std::vector<RoundEntry> entries;
    // Folders are numbered 0, 1, 2... in the order the sizes are given, and `day` gets the running
    // index across the whole library, not the index within the folder.
    std::uint32_t folder = 0;
    for (const int size : folderSizes) {
        for (int i = 0; i < size; ++i)
            entries.push_back({folder, day(int(entries.size()), folder)});
        ++folder;
    }
    return entries;
}

std::vector<RoundEntry> Undated(std::initializer_list<int> folderSizes) {
    return Library(folderSizes, [](int, std::uint32_t) { return kUnknownDay; });
}

// Two undated entries per folder, so Pairs(1000) is 2,000 entries spread over 1,000 tiny folders.
std::vector<RoundEntry> Pairs(std::uint32_t folders) {
    std::vector<RoundEntry> entries;
    for (std::uint32_t i = 0; i < 2 * folders; ++i)
        entries.push_back({i / 2, kUnknownDay});
    return entries;
}

// Lengths from two places up to the whole 2,000-entry family round.
constexpr int kWindows[] = {2, 3, 5, 10, 20, 50, 100, 200, 500, 1000, 2000};

// 2,000 photos: a trip of 600 (a fortnight three years ago) and 28 folders of
// 50 spread over fifteen years, 20 of which were taken on 15 June of earlier
// years.
struct FamilyLibrary {
    std::vector<RoundEntry> entries;
    // Runs beside `entries`, marking the ones dated 15 June of an earlier year.
    std::vector<bool> ofThisDay;

    FamilyLibrary() {
        // The trip's 600 entries cycle through 14 days from this start, so about 43 share each
        // day.
        const std::int32_t tripStart = DayNumber(2021, 8, 1);
        for (std::uint32_t folder = 0; folder < 29; ++folder)
            for (int i = 0; i < (folder == 0 ? 600 : 50); ++i) {
                const int n = int(entries.size());
                // The other folders' days are spread over fifteen years ending yesterday, so only
                // the marked entries below fall on this day.
                std::int32_t day = folder == 0 ? tripStart + i % 14
                                               : kToday - 1 - std::int32_t((n * 7919) % (15 * 365));
                // Outside the trip n runs from 600 to 1999, and n % 70 == 3 picks 603, 673, ...
                // 1963: 20 entries. Their year 2023 - n % 12 lies between 2012 and 2023, always
                // before today's year.
                const bool thisDay = folder != 0 && n % 70 == 3;
                if (thisDay) day = DayNumber(2023 - n % 12, 6, 15);
                entries.push_back({folder, day});
                ofThisDay.push_back(thisDay);
            }
    }
};

TEST(WeightedRound, FamilyLibraryMeetsEachRule) {
    const FamilyLibrary library;
    const std::vector<RoundEntry>& entries = library.entries;
    const int total = int(entries.size());
    const std::int32_t yearAgo = kToday - 365, fiveYearsAgo = DayNumber(2019, 6, 15);
    double onThisDay = 0, recent = 0, old = 0;
    int onThisDayCount = 0, recentCount = 0, oldCount = 0, oldInFirstHalf = 0, latestOnThisDay = 0;
    int worstExcess = -total;
    const int rounds = 20;
    // Twenty rounds, with seeds 7777 apart so that no two deals start alike.
    for (std::uint32_t seed = 1; seed <= rounds; ++seed) {
        const std::vector<int> order = DealWeightedRound(entries, kToday, seed * 7777u);
        ASSERT_TRUE(EachOnce(order, entries.size())) << "seed " << seed;
        worstExcess = std::max(worstExcess, WorstWindowExcess(entries, order, kWindows));
        for (int place = 0; place < total; ++place) {
            const std::size_t index = std::size_t(order[std::size_t(place)]);
            const RoundEntry& entry = entries[index];
            // A place's share of the round: 0 for the first place, just under 1 for the last.
            const double at = double(place) / total;
            // The classes are checked in this order, so a this-day picture is never also counted
            // as recent or old, and the trip (folder 0) is kept out of both age classes.
            if (library.ofThisDay[index]) {
                onThisDay += at, ++onThisDayCount;
                latestOnThisDay = std::max(latestOnThisDay, place);
            } else if (entry.folder != 0 && entry.day >= yearAgo) {
                recent += at, ++recentCount;
            } else if (entry.folder != 0 && entry.day < fiveYearsAgo) {
                old += at, ++oldCount;
                // With 2,000 entries the first half is places 0 to 999.
                oldInFirstHalf += place < total / 2;
            }
        }
    }
    // Each sum becomes a mean place share over all 20 rounds; the family library always has
    // entries in all three classes, so no count is zero.
    onThisDay /= onThisDayCount, recent /= recentCount, old /= oldCount;
    const double oldFirstHalf = double(oldInFirstHalf) / oldCount;
    // onThisDayCount / rounds gives the 20 this-day pictures of one round.
    std::printf("[ weighted ] %d entries, a folder of 600, %d rounds: this day's %d pictures at "
                "%.2f%% of the round on average (latest place %d); taken in the last year at "
                "%.1f%%, over five years ago at %.1f%%, %.1f%% of those in the first half; "
                "worst folder count in a window over floor(W*share): +%d\n",
                total, rounds, onThisDayCount / rounds, 100 * onThisDay, latestOnThisDay,
                100 * recent, 100 * old, 100 * oldFirstHalf, worstExcess);
    RecordProperty("onThisDayMeanPercent", std::to_string(100 * onThisDay));
    RecordProperty("recentMeanPercent", std::to_string(100 * recent));
    RecordProperty("oldMeanPercent", std::to_string(100 * old));
    RecordProperty("worstWindowExcess", worstExcess);

    // A mean under 0.03 puts this day's pictures, on average, in the first 60 of 2,000 places.
    EXPECT_LT(onThisDay, 0.03);
    // Recent pictures must average at least five points of the round earlier than old ones.
    EXPECT_LT(recent + 0.05, old) << "recent pictures come earlier";
    EXPECT_GT(oldFirstHalf, 0.3) << "old pictures are not all left to the end";
    EXPECT_LE(worstExcess, 2);
}

// The folder rule holds for any shape of library, not only the family one.
TEST(WeightedRound, NoFolderExceedsItsShareOfAnyStretch) {
    const struct {
        const char* name;
        std::vector<RoundEntry> entries;
    } cases[] = {
        {"one folder", Undated({300})},
        {"70 and 30", Undated({700, 300})},
        {"a trip among many", Undated({600, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 1, 2, 3, 4})},
        {"a thousand pairs", Pairs(1000)},
        {"one large, singles", Undated({500, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
        {"three alike", Undated({333, 333, 333})},
        {"a trip a year ago today", Library({600, 700, 700},
                                            [](int, std::uint32_t f) {
                                                // The whole 600-entry trip is dated one year before
                                                // kToday, so all of it counts as this day's and
                                                // crowds the round's start, while the folder rule
                                                // still has to hold.
                                                return f == 0 ? DayNumber(2023, 6, 15)
                                                              : kUnknownDay;
                                            })},
        {"recent folder first",
         Library({400, 400, 400}, [](int, std::uint32_t f) { return kToday - 1 - 3000 * int(f); })},
    };
    for (const auto& c : cases) {
        const std::vector<RoundEntry>& entries = c.entries;
        // A folder within its bound in every window gives at most 2, so starting at -1 never hides
        // a result.
        int worst = -1;
        for (std::uint32_t seed = 1; seed <= 10; ++seed) {
            const std::vector<int> order = DealWeightedRound(entries, kToday, seed);
            ASSERT_TRUE(EachOnce(order, entries.size())) << c.name;
            worst = std::max(worst, WorstWindowExcess(entries, order, kWindows));
        }
        std::printf("[ weighted ] %s: worst excess +%d\n", c.name, worst);
        EXPECT_LE(worst, 2) << c.name;
    }
}

TEST(WeightedRound, SameFactsDaySeedDealTheSameOrder) {
    const FamilyLibrary library;
    const std::vector<int> order = DealWeightedRound(library.entries, kToday, 5);
    EXPECT_EQ(DealWeightedRound(library.entries, kToday, 5), order);
    // A different seed deals a different order, even with the same entries and day.
    EXPECT_NE(DealWeightedRound(library.entries, kToday, 6), order);
    EXPECT_NE(DealWeightedRound(library.entries, kToday + 1, 5), order)
        << "another day's pictures lead";
    // An empty library deals an empty round rather than failing.
    EXPECT_TRUE(DealWeightedRound({}, kToday, 5).empty());
}

TEST(WeightedRound, ThisDayIsMonthAndDayOfAnEarlierYear) {
    const struct {
        std::int32_t today, taken;
        bool first;
    } cases[] = {
        {DayNumber(2024, 6, 15), DayNumber(2019, 6, 15), true},
        {DayNumber(2024, 6, 15), DayNumber(2024, 6, 15), false}, // today's own are not memories
        {DayNumber(2024, 6, 15), DayNumber(2023, 6, 16), false},
        {DayNumber(2024, 6, 15), DayNumber(2023, 7, 15), false},
        {DayNumber(2023, 2, 28), DayNumber(2020, 2, 29), true}, // no 29th this year
        {DayNumber(2024, 2, 28), DayNumber(2020, 2, 29), false},
        {DayNumber(2024, 2, 29), DayNumber(2020, 2, 29), true},
        {DayNumber(2024, 6, 15), kUnknownDay, false},
    };
    for (const auto& c : cases) {
        // The dated entry among a hundred undated ones of another folder.
        std::vector<RoundEntry> entries(100, RoundEntry{1, kUnknownDay});
        entries.push_back({0, c.taken});
        int firsts = 0;
        for (std::uint32_t seed = 1; seed <= 20; ++seed)
            firsts += DealWeightedRound(entries, c.today, seed).front() == 100;
        // Else it is one of 101 in the race, however recent.
        if (c.first)
            EXPECT_EQ(firsts, 20) << "today " << c.today << " taken " << c.taken;
        else
            EXPECT_LT(firsts, 5) << "today " << c.today << " taken " << c.taken;
    }
}

// Days between the dates as a calendar program counts them.
TEST(WeightedRound, DayNumbersCountFromNewYear1970) {
    EXPECT_EQ(DayNumber(1970, 1, 1), 0);
    // Days before 1970-01-01 count down into negative numbers.
    EXPECT_EQ(DayNumber(1969, 12, 31), -1);
    EXPECT_EQ(DayNumber(2000, 3, 1), 11017);
    // The kToday used across these tests is this day number.
    EXPECT_EQ(DayNumber(2024, 6, 15), 19889);
}

TEST(WeightedRound, FolderIsTheTextBeforeTheLastSeparator) {
    // Both '/' and '\\' act as separators, and a name with neither has the empty folder.
    EXPECT_EQ(EntryFolder("/photos/2021/a.jpg"), "/photos/2021");
    EXPECT_EQ(EntryFolder("C:\\Photos\\a.jpg"), "C:\\Photos");
    EXPECT_EQ(EntryFolder("a.jpg"), "");
}

} // namespace
} // namespace orvel
