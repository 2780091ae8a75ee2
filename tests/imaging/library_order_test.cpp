// The two orders of a photo library: natural name order and the date taken.

#include "base/natural_order.h"
#include "imaging/date_taken.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvel {
namespace {

TEST(NaturalOrder, NumbersByValueLettersWithoutCase) {
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"img2", "img10"},
        {"img9.jpg", "img10.jpg"},
        {"IMG2", "img10"},
        {"a", "B"},
        {"x", "x1"},
        {"2020-5-1", "2020-12-1"},
        {"p1", "p01"},                                          // alike in value: fewer zeros first
        {"img02a", "img2b"},                                    // zeros only break a tie
        {"99999999999999999999998", "99999999999999999999999"}, // longer than any integer
        {"Ab", "ab"},                                           // alike but for case: bytes decide
    };
    for (const Case& c : cases) {
        EXPECT_LT(NaturalCompare(c.before, c.after), 0) << c.before << " < " << c.after;
        EXPECT_GT(NaturalCompare(c.after, c.before), 0) << c.after << " > " << c.before;
    }
    EXPECT_EQ(NaturalCompare("img007.jpg", "img007.jpg"), 0);

    std::vector<std::string> names{"img10", "img1", "Img2", "img01", "img", "img2"};
    std::sort(names.begin(), names.end(), NaturalLess);
    EXPECT_EQ(names, (std::vector<std::string>{"img", "img1", "img01", "Img2", "img2", "img10"}));
}

TEST(DateTaken, FoundBehindSegmentsBeyondTheFirstBytesRead) {
    test::TempFolder folder;
    const test::Bytes jpeg = test::encodeJpeg(test::gradient(8, 8));
    const test::Bytes dated = test::withExifDates(jpeg, "2021:05:17 08:09:10");
    // A colour profile of 20,000 bytes (APP2) before the EXIF segment.
    test::Bytes profiled(dated.begin(), dated.begin() + 2);
    profiled.insert(profiled.end(), {0xFF, 0xE2, 20002 >> 8, 20002 & 0xFF});
    profiled.resize(profiled.size() + 20000, 0);
    profiled.insert(profiled.end(), dated.begin() + 2, dated.end());
    EXPECT_EQ(pictureDateTaken(folder.write("profiled.jpg", profiled)),
              (DateTaken{2021, 5, 17, 8, 9, 10}));
    // Cut inside the EXIF segment: the file's time.
    const std::string cut =
        folder.write("cut.jpg", test::Bytes(profiled.begin(), profiled.begin() + 20010));
    ASSERT_TRUE(test::setFileDay(cut, 2018, 3, 4));
    EXPECT_EQ(pictureDateTaken(cut), (DateTaken{2018, 3, 4, 12, 0, 0}));
}

} // namespace
} // namespace orvel
