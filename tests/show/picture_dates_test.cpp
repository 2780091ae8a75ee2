// The weighted round's dates: read off the show's thread, kept in a cache so
// the next show starts with them.

#include "show/picture_dates.h"

#include "show/weighted_round.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace orvel {
namespace {

// Polls every 10 ms for at most 1000 turns, about ten seconds, so a reader that never finishes
// fails the test instead of hanging it.
void WaitFor(PictureDates& dates) {
    for (int i = 0; i < 1000 && !dates.Finished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(PictureDates, ReadOnceThenTakenFromTheCache) {
    test::TempFolder folder;
    const test::Bytes jpeg = test::encodeJpeg(test::gradient(8, 8));
    const std::string dated =
        folder.write("dated.jpg", test::withExifDates(jpeg, "2021:05:17 08:09:10"));
    const std::string plain = folder.write("plain.jpg", jpeg);
    ASSERT_TRUE(test::setFileDay(plain, 2018, 3, 4));
    // The missing file has no date to read, so its slot stays kUnknownDay. Days follow the list's
    // order.
    const TextList list{dated, plain, folder.file("missing.jpg")};
    const std::string cache = folder.file("state/Holiday-1234.dates");
    const std::vector<std::int32_t> expected{DayNumber(2021, 5, 17), DayNumber(2018, 3, 4),
                                             kUnknownDay};
    {
        PictureDates dates(list, cache);
        WaitFor(dates);
        EXPECT_EQ(dates.Days(), expected);
        // Finished reports completion only once: after WaitFor has seen it true, the next call
        // returns false.
        EXPECT_FALSE(dates.Finished()) << "finished once";
    }
    // The next show knows them at once, even with the files gone.
    std::remove(dated.c_str());
    // With both pictures deleted, the second PictureDates can only take its days from the cache
    // file. It has them at construction, since no wait comes before Days().
    std::remove(plain.c_str());
    PictureDates again(list, cache);
    EXPECT_EQ(again.Days(), expected);
}

TEST(PictureDates, CacheTextKeepsKnownDaysAndPassesOverDamage) {
    const TextList list{"/a/1.jpg", "/a/2.jpg", "/b/3.jpg"};
    // A negative day number is a real day here, kept apart from kUnknownDay.
    const std::vector<std::int32_t> days{100, kUnknownDay, -5};
    const std::string text = DatesCacheText(list, days);
    EXPECT_EQ(DaysFromCache(text, list), days);
    // Another list finds the entries it shares by their text.
    const TextList other{"/b/3.jpg", "/c/4.jpg"};
    // Entries are matched by path text, not position: "/b/3.jpg" is third in the cache and first
    // here, and "/c/4.jpg", absent from the cache, stays unknown.
    EXPECT_EQ(DaysFromCache(text, other), (std::vector<std::int32_t>{-5, kUnknownDay}));

    const std::vector<std::int32_t> none(list.size(), kUnknownDay);
    const std::string firstLine = text.substr(0, text.find('\n') + 1);
    const std::string lines = text.substr(firstLine.size());
    // Empty text, a wrong first line, an unreadable entry or a cut line with a stray character
    // each leave every day unknown, not only the damaged one.
    for (const std::string& damaged :
         {std::string(), "garbage\n" + lines, firstLine + "zz 5\n", firstLine + "12ab\n",
          firstLine + lines.substr(0, 17) + "x\n"})
        EXPECT_EQ(DaysFromCache(damaged, list), none) << damaged;
    // The dates cache sits beside the show's other state file, with only the extension changed.
    EXPECT_EQ(DatesCacheFile("/state/orvel/Holiday-0a1b2c3d.shuffle"),
              "/state/orvel/Holiday-0a1b2c3d.dates");
    EXPECT_EQ(DatesCacheFile(""), "");
}

} // namespace
} // namespace orvel
