// The fair and the weighted shuffle: every entry once per round, never the
// same text twice in a row, and the place carried from run to run through
// the state text.

#include "show/shuffle_order.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace orvel {
namespace {

TextList Numbered(int count) {
    TextList list;
    for (int i = 0; i < count; ++i)
        list.push_back("/photos/" + std::to_string(i) + ".jpg");
    return list;
}

enum class Kind { Fair, Weighted };
constexpr Kind kKinds[] = {Kind::Fair, Kind::Weighted};
const std::int32_t kToday = DayNumber(2024, 6, 15);

// Days for a list: entry i taken i * 37 days before today, every seventh unknown.
std::vector<std::int32_t> Days(std::size_t count) {
    std::vector<std::int32_t> days;
    for (std::size_t i = 0; i < count; ++i)
        days.push_back(i % 7 == 6 ? kUnknownDay : kToday - std::int32_t(i * 37 % 9000));
    return days;
}

ShuffleOrder Make(Kind kind, const TextList& list, std::uint32_t seed) {
    if (kind == Kind::Fair) return ShuffleOrder(list, seed);
    return ShuffleOrder(list, seed, kToday, Days(list.size()));
}

const char* Name(Kind kind) {
    return kind == Kind::Fair ? "fair" : "weighted";
}

// The choices of `picks` calls, each given the text shown before.
std::vector<int> Take(ShuffleOrder& order, const TextList& list, int picks, std::string& shown,
                      std::uint32_t& seed) {
    std::vector<int> taken;
    for (int i = 0; i < picks; ++i) {
        taken.push_back(order.Next(shown, seed = seed * 69069u + 1u));
        shown = list[std::size_t(taken.back())];
    }
    return taken;
}

TEST(ShuffleOrder, EveryEntryOncePerRoundNeverTheSameTextTwiceInARow) {
    const struct {
        TextList list;
        int rounds;
        // Entries of one text that cannot be kept apart at a round's end give up
        // their turn there, the same picture being on screen.
        bool wholeRounds;
    } cases[] = {
        {Numbered(2), 50, true},
        {Numbered(7), 30, true},
        {{"a", "b", "a", "c", "a"}, 30, false},
        {{"a", "a", "a", "b"}, 30, false},
        {Numbered(1000), 3, true},
    };
    for (const Kind kind : kKinds)
        for (const auto& c : cases) {
            const std::size_t count = c.list.size();
            std::uint32_t seed = 7;
            ShuffleOrder order = Make(kind, c.list, seed);
            std::string shown;
            const std::vector<int> taken = Take(order, c.list, int(count) * c.rounds, shown, seed);
            for (std::size_t i = 1; i < taken.size(); ++i)
                ASSERT_NE(c.list[std::size_t(taken[i])], c.list[std::size_t(taken[i - 1])])
                    << Name(kind) << " pick " << i << " of " << ::testing::PrintToString(c.list);
            if (c.wholeRounds) {
                for (std::size_t round = 0; round < std::size_t(c.rounds); ++round) {
                    const auto from = taken.begin() + std::ptrdiff_t(round * count);
                    ASSERT_EQ(std::set<int>(from, from + std::ptrdiff_t(count)).size(), count)
                        << Name(kind) << " round " << round;
                }
            }
            std::set<std::string> texts;
            for (const int index : taken)
                texts.insert(c.list[std::size_t(index)]);
            EXPECT_EQ(texts, std::set<std::string>(c.list.begin(), c.list.end()));
        }
}

TEST(ShuffleOrder, TenThousandPicturesShownOverSeveralRunsAreAllShown) {
    const TextList list = Numbered(10000);
    for (const Kind kind : kKinds) {
        std::string state, shown;
        std::uint32_t seed = 1;
        std::vector<int> taken;
        // Five-minute shows of varying length; each run starts afresh and takes up the place.
        for (const int run : {1, 100, 2999, 17, 4000, 2883}) {
            ShuffleOrder order = Make(kind, list, seed = seed * 69069u + 1u);
            if (!state.empty()) {
                ASSERT_TRUE(order.Restore(state)) << Name(kind);
            }
            std::string fresh; // nothing is on screen when a run starts
            const std::vector<int> more = Take(order, list, run, fresh, seed);
            if (!taken.empty()) {
                EXPECT_NE(more.front(), taken.back()) << Name(kind) << " where two runs meet";
            }
            taken.insert(taken.end(), more.begin(), more.end());
            state = order.State();
        }
        ASSERT_EQ(taken.size(), 10000u);
        EXPECT_EQ(std::set<int>(taken.begin(), taken.end()).size(), 10000u) << Name(kind);
    }
}

// The weighted round is dealt by its day and dates: its place keeps the day,
// so the round goes on unchanged the day after, and refuses dates other than
// those it was dealt by.
TEST(ShuffleOrder, WeightedPlaceKeepsTheRoundsDayAndDates) {
    const TextList list = Numbered(300);
    std::uint32_t seed = 5;
    std::string shown;
    ShuffleOrder saved(list, 42, kToday, Days(list.size()));
    Take(saved, list, 100, shown, seed);
    const std::string state = saved.State();
    std::uint32_t seedAfter = seed;
    std::string shownAfter = shown;
    const std::vector<int> rest = Take(saved, list, 200, shownAfter, seedAfter);

    // Restored the next day: the same round, from where it stopped.
    ShuffleOrder nextDay(list, 9, kToday + 1, Days(list.size()));
    ASSERT_TRUE(nextDay.Restore(state));
    std::uint32_t seedNext = seed;
    EXPECT_EQ(Take(nextDay, list, 200, shown, seedNext), rest);

    // Dates read since (or changed) cannot deal that round again.
    std::vector<std::int32_t> changed = Days(list.size());
    changed[7] -= 1;
    ShuffleOrder redated(list, 9, kToday, changed);
    EXPECT_FALSE(redated.Restore(state));
    // A round dealt before any date was known is dealt alike once they are.
    ShuffleOrder undated(list, 42, kToday, {});
    const std::string undatedState = undated.State();
    ShuffleOrder dated(list, 9, kToday, Days(list.size()));
    EXPECT_TRUE(dated.Restore(undatedState));
    std::string a, b;
    std::uint32_t seedA = 1, seedB = 1;
    EXPECT_EQ(Take(dated, list, 300, a, seedA), Take(undated, list, 300, b, seedB));

    // The fair and the weighted order do not take up each other's place.
    ShuffleOrder fair(list, 42);
    EXPECT_FALSE(fair.Restore(state));
    EXPECT_FALSE(dated.Restore(fair.State()));
}

TEST(ShuffleOrder, DamagedOrStaleStateIsRefusedAndTheFreshRoundKept) {
    const TextList list = Numbered(5);
    ShuffleOrder saved(list, 42);
    std::string shown;
    std::uint32_t seed = 3;
    Take(saved, list, 3, shown, seed);
    const std::string good = saved.State();
    const TextList grown = Numbered(6); // the order keeps a reference to its list
    ShuffleOrder other(grown, 42);
    TextList renamed = list;
    renamed[2] = "/photos/two.jpg";
    ShuffleOrder sameCountOtherList(renamed, 42);

    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const std::string cases[] = {
        "",
        "garbage",
        good.substr(0, good.size() / 2),
        good + "more\n",
        replaced("shuffle 1", "shuffle 2"),
        replaced("position 3", "position 6"),
        replaced("position 3", "position -1"),
        replaced("position 3", "position 3x"),
        replaced("before -1", "before 5"),
        replaced("seed ", "seed -"),
        other.State(),              // the list has grown
        sameCountOtherList.State(), // an entry changed
    };
    for (const std::string& text : cases) {
        ShuffleOrder order(list, 9);
        ShuffleOrder fresh(list, 9);
        EXPECT_FALSE(order.Restore(text)) << text;
        EXPECT_EQ(order.State(), fresh.State()) << text;
    }
    ShuffleOrder weighted(list, 42, kToday, Days(list.size()));
    const std::string weightedGood = weighted.State();
    for (const auto& [from, to] :
         {std::pair{"today ", "today x"}, {"dates ", "dates -"}, {"dates ", "dates z"}}) {
        std::string text = weightedGood;
        text.replace(text.find(from), std::string_view(from).size(), to);
        ShuffleOrder order(list, 9, kToday, Days(list.size()));
        EXPECT_FALSE(order.Restore(text)) << text;
        EXPECT_FALSE(order.Restore(weightedGood.substr(0, weightedGood.find("today")))) << "cut";
    }
    ShuffleOrder resumed(list, 9);
    EXPECT_TRUE(resumed.Restore(good));
    EXPECT_EQ(resumed.State(), good);
    EXPECT_EQ(resumed.Position(), 3);
}

// The list changing under a round (WatchFolders): pictures that joined come up
// in this round, those that left do not, each entry shown so far in the round
// stays shown, and the place kept is one a later run over the new list takes up.
TEST(ShuffleOrder, ARoundFollowsTheListChangingUnderIt) {
    const struct {
        const char* what;
        std::vector<int> removed; // old indexes
        int added;
    } cases[] = {
        {"pictures joined", {}, 3},
        {"pictures left", {0, 5, 9}, 0},
        {"both", {2, 3}, 4},
        {"every picture left", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 2},
    };
    for (const Kind kind : kKinds)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(Name(kind)) + ": " + c.what);
            TextList list = Numbered(10);
            const std::vector<std::int32_t> oldDays = Days(list.size());
            std::uint32_t seed = 11;
            ShuffleOrder order = Make(kind, list, seed);
            std::string shown;
            std::set<std::string> seen;
            for (const int index : Take(order, list, 4, shown, seed))
                seen.insert(list[std::size_t(index)]);
            TextList changed;
            std::vector<std::int32_t> days; // each day goes with its entry
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (std::ranges::find(c.removed, int(i)) != c.removed.end()) continue;
                changed.push_back(list[i]);
                days.push_back(oldDays[i]);
            }
            for (int i = 0; i < c.added; ++i) {
                const auto at = std::min<std::ptrdiff_t>(2 * i, std::ssize(changed));
                changed.insert(changed.begin() + at, "/new/" + std::to_string(i) + ".jpg");
                days.insert(days.begin() + at, kUnknownDay);
            }
            const ListEdit edit = EditBetween(list, changed);
            list = changed;
            order.Remove(edit);
            order.Add(edit, 99);

            // The rest of the round: every entry not yet shown, the new ones among them.
            std::set<std::string> rest;
            for (const std::string& text : list)
                if (!seen.contains(text)) rest.insert(text);
            std::set<std::string> dealt;
            for (int i = 0; i < int(rest.size()); ++i) {
                const int index = order.Next(shown, seed = seed * 69069u + 1u);
                ASSERT_GE(index, 0);
                ASSERT_LT(index, int(list.size()));
                dealt.insert(shown = list[std::size_t(index)]);
            }
            EXPECT_EQ(dealt, rest);
            EXPECT_EQ(order.Position(), int(list.size())); // the round is over

            // A later run over the new list, knowing the same dates, takes the place up.
            ShuffleOrder resumed =
                kind == Kind::Fair ? ShuffleOrder(list, 5) : ShuffleOrder(list, 5, kToday, days);
            EXPECT_TRUE(resumed.Restore(order.State()));
        }
}

TEST(ShuffleOrder, StateFileIsNamedAfterTheSettingsInTheStateFolder) {
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_STATE_HOME", "/state", 1);
    const std::string a = ShuffleStateFile("Holiday", "/savers/Holiday.002");
    const std::string b = ShuffleStateFile("Holiday", "/other/Holiday.002");
    EXPECT_TRUE(a.starts_with("/state/orvel/Holiday-") && a.ends_with(".shuffle")) << a;
    EXPECT_NE(a, b) << "two savers of one name keep two places";
    EXPECT_EQ(ShuffleStateFile("", "/savers/.002"), "");
    ::setenv("XDG_STATE_HOME", "relative/path", 1); // not a base folder: the home's is used
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_TRUE(ShuffleStateFile("Holiday", "/x").starts_with("/home/someone/.local/state/orvel/"));
    if (saved)
        ::setenv("XDG_STATE_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

} // namespace
} // namespace orvel
