#include "show/portrait_pairs.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/random.h"
#include "show/picture_chooser.h"

namespace orvel {
namespace {

// Pictures named by their shape and when they were taken: "P10" is a
// portrait taken on day 1 at 10:00, "L10" a landscape, "P" a portrait
// without a date, "Ph" a hidden portrait, "?" a file whose head tells nothing.
struct Named {
    std::set<std::string> read; // the files whose shape was read
    PartnerReaders Readers() {
        return {[this](const std::string& name) -> std::optional<TSize> {
                    read.insert(name);
                    if (name.starts_with("P")) return TSize{2, 3};
                    if (name.starts_with("L")) return TSize{3, 2};
                    return std::nullopt;
                },
                [](const std::string& name) -> std::optional<DateTaken> {
                    if (name.size() < 3 || !std::isdigit(name[1])) return std::nullopt;
                    return DateTaken{2024, 5, 1, std::stoi(name.substr(1, 2)), 0, 0};
                },
                [](const std::string& name) { return !name.ends_with("h"); }};
    }
};

TEST(ChoosePartner, TheNearestPortraitFromTheSameOutingFirst) {
    constexpr TSize kLandscape{1920, 1080}, kPortraitScreen{1080, 1920};
    const struct {
        const char* what;
        TSize screen;
        std::string first;
        std::vector<std::string> upcoming;
        int partner;
    } cases[] = {
        {"nearest portrait", kLandscape, "P10", {"L10", "P20", "P21"}, 1},
        {"same outing preferred", kLandscape, "P10", {"P20", "L11", "P12", "P11"}, 2},
        {"none of the outing: nearest", kLandscape, "P10", {"L10", "P20", "P22"}, 1},
        {"no date to match: nearest", kLandscape, "P", {"P20", "P10"}, 0},
        {"a dateless candidate is no match", kLandscape, "P10", {"P", "P11"}, 1},
        {"hidden passed over", kLandscape, "P10", {"Ph", "P20"}, 1},
        {"its own twin passed over", kLandscape, "P10", {"P10", "P20"}, 1},
        {"unknown shape is no portrait", kLandscape, "P10", {"?", "L10"}, -1},
        {"no portrait upcoming", kLandscape, "P10", {"L10", "L11"}, -1},
        {"nothing upcoming", kLandscape, "P10", {}, -1},
        {"landscape picture alone", kLandscape, "L10", {"P10", "P11"}, -1},
        {"unknown first alone", kLandscape, "?", {"P10", "P11"}, -1},
        {"portrait screen pairs nothing", kPortraitScreen, "P10", {"P10", "P11"}, -1},
    };
    for (const auto& c : cases) {
        Named named;
        EXPECT_EQ(ChoosePartner(c.screen, c.first, c.upcoming, named.Readers()), c.partner)
            << c.what;
    }
}

TEST(ChoosePartner, ReadsNothingOnAPortraitScreenAndOnlyTheFirstForALandscape) {
    const std::vector<std::string> upcoming{"P10", "P11"};
    Named portraitScreen, landscapePicture;
    ChoosePartner({1080, 1920}, "P10", upcoming, portraitScreen.Readers());
    ChoosePartner({1920, 1080}, "L10", upcoming, landscapePicture.Readers());
    EXPECT_TRUE(portraitScreen.read.empty());
    EXPECT_EQ(landscapePicture.read, std::set<std::string>{"L10"});
}

TEST(SecondsBetween, CountsAcrossDaysMonthsAndYears) {
    EXPECT_EQ(SecondsBetween({2024, 2, 28, 23, 0, 0}, {2024, 3, 1, 1, 0, 0}), 26 * 3600);
    EXPECT_EQ(SecondsBetween({2023, 12, 31, 23, 59, 0}, {2024, 1, 1, 0, 1, 0}), 120);
    EXPECT_EQ(SecondsBetween({2024, 1, 1, 0, 1, 0}, {2023, 12, 31, 23, 59, 0}), 120);
}

// The chooser's look ahead in each order: bounded, and a partner taken is
// not brought again where it stood.
struct Upcoming : ::testing::Test {
    TSaverSetting settings;
    PictureChooser chooser{settings};
    int sequence = -1;

    Upcoming() {
        SetRandSeed(7);
        for (int i = 0; i < 10; ++i)
            settings.Pictures.push_back("p" + std::to_string(i));
    }
    int Pick() { return chooser.Pick("", sequence); }
};

TEST_F(Upcoming, ListOrderLooksAheadBoundedAndPassesOverATakenPartner) {
    settings.RandomImage = false;
    EXPECT_EQ(Pick(), 0);
    EXPECT_EQ(chooser.Upcoming("p0", sequence, 4, 0), (std::vector<int>{1, 2, 3, 4}));
    chooser.TakeUpcoming(2);
    EXPECT_EQ(chooser.Upcoming("p0", sequence, 4, 0), (std::vector<int>{1, 3, 4, 5}));
    std::vector<int> shown;
    for (int i = 0; i < 10; ++i)
        shown.push_back(Pick());
    EXPECT_EQ(shown, (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 0, 1})); // 2 passed over once
    EXPECT_EQ(chooser.Upcoming("p8", 8, 30, 0).size(), 9u);             // never the list twice
}

TEST_F(Upcoming, ATakenPartnerIsFollowedWhenTheListChanges) {
    settings.RandomImage = false;
    EXPECT_EQ(Pick(), 0);
    chooser.TakeUpcoming(2); // "p2" shown beside "p0"
    const TextList before = settings.Pictures;
    settings.Pictures.erase(settings.Pictures.begin() + 1); // "p1" leaves
    chooser.Follow(EditBetween(before, settings.Pictures));
    EXPECT_EQ(settings.Pictures[std::size_t(Pick())], "p3"); // "p2", now at 1, passed over
}

TEST_F(Upcoming, RandomOrderBringsTheChoicesItDrewAheadBarTheTakenOne) {
    settings.RandomImage = true;
    Pick();
    const std::vector<int> ahead = chooser.Upcoming("", sequence, 5, 0);
    ASSERT_EQ(ahead.size(), 5u);
    for (std::size_t i = 1; i < ahead.size(); ++i)
        EXPECT_NE(ahead[i], ahead[i - 1]); // no picture twice in a row
    chooser.TakeUpcoming(ahead[2]);
    std::vector<int> picked;
    for (int i = 0; i < 4; ++i)
        picked.push_back(chooser.Pick("", sequence));
    EXPECT_EQ(picked, (std::vector<int>{ahead[0], ahead[1], ahead[3], ahead[4]}));
}

// A round of the fair shuffle with portraits among landscapes: each entry is
// shown once, and near the round's end no portrait stands alone while
// another is left in the round.
TEST_F(Upcoming, FairShuffleRoundShowsEachOnceAndLeavesAtMostOnePortraitAlone) {
    settings.RandomImage = true;
    settings.ShuffleMode = 1;
    settings.Pictures.clear();
    const int count = kRoundEndLook + 12; // the round's start lies beyond the whole look
    // Portraits every seventh entry, taken at 10:00 or 17:00.
    for (int i = 0; i < count; ++i)
        settings.Pictures.push_back((i % 7 == 0 ? "P" : "L") + std::to_string(10 + i % 14) + "-" +
                                    std::to_string(i));
    Named named;
    std::map<int, int> shown;
    int aloneNearTheEnd = 0;
    for (int tick = 0; shown.size() < std::size_t(count); ++tick) {
        ASSERT_LT(tick, count) << "the round went on past its entries";
        const int first = chooser.Pick("", sequence);
        const std::vector<int> ahead =
            chooser.Upcoming("", sequence, kPartnerLookAhead, kRoundEndLook);
        std::vector<std::string> names;
        for (int index : ahead)
            names.push_back(settings.Pictures[std::size_t(index)]);
        ++shown[first];
        const bool wholeRest = int(ahead.size()) == count - int(shown.size());
        const int partner =
            ChoosePartner({16, 9}, settings.Pictures[std::size_t(first)], names, named.Readers());
        if (partner >= 0) {
            chooser.TakeUpcoming(ahead[std::size_t(partner)]);
            ++shown[ahead[std::size_t(partner)]];
        } else if (settings.Pictures[std::size_t(first)].starts_with("P") && wholeRest) {
            ++aloneNearTheEnd;
            for (const std::string& name : names)
                EXPECT_FALSE(name.starts_with("P")) << name << " left in the round";
        }
    }
    for (const auto& [index, times] : shown)
        EXPECT_EQ(times, 1) << settings.Pictures[std::size_t(index)];
    EXPECT_LE(aloneNearTheEnd, 1);
}

} // namespace
} // namespace orvel
