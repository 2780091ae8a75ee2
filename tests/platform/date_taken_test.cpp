/*
 * Tests how a picture's date taken is found. JPEG EXIF dates are tried as original, then
 * digitized, then modified. HEIF and AVIF files give the date in their EXIF item. Any other case
 * falls back to the file's modification day at noon. JPEG cases are built by putting EXIF dates
 * into a small encoded gradient; HEIF and AVIF cases come from fuzz seeds. Each file's day is set
 * to 4 March 2018, so a fallback is easy to tell from an EXIF date. The last test checks the
 * locale's short date form.
 */
#include "platform/date_taken.h"

#include "support/fuzz_seeds.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The first usable date wins; an all-zero date is skipped, '-' separators are accepted, a blank
// time reads as midnight, and month 13 gives no date.
TEST(DateTaken, TheOriginalDateComesFirstThenDigitisedThenModified) {
    const test::Bytes jpeg = test::encodeJpeg(test::gradient(8, 8));
    const struct {
        const char *original, *digitized, *modified;
        std::optional<DateTaken> expected;
    } cases[] = {
        {"2021:05:17 08:09:10", "2022:01:01 00:00:00", "2023:01:01 00:00:00",
         DateTaken{2021, 5, 17, 8, 9, 10}},
        {"", "2022:02:03 04:05:06", "2023:01:01 00:00:00", DateTaken{2022, 2, 3, 4, 5, 6}},
        {"", "", "2023:12:31 23:59:59", DateTaken{2023, 12, 31, 23, 59, 59}},
        // A camera's "unset" date is passed over for the next one.
        {"0000:00:00 00:00:00", "", "2020:06:07 01:02:03", DateTaken{2020, 6, 7, 1, 2, 3}},
        {"2019-04-05 10:11:12", "", "", DateTaken{2019, 4, 5, 10, 11, 12}}, // other separators
        {"2019:04:05     :  :  ", "", "", DateTaken{2019, 4, 5, 0, 0, 0}},  // blank time
        {"2019:13:05 10:11:12", "", "", std::nullopt},                      // no such month
        {"", "", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exifDateTaken(test::withExifDates(jpeg, c.original, c.digitized, c.modified)),
                  c.expected)
            << c.original << " | " << c.digitized << " | " << c.modified;
    // A JPEG without any EXIF block, and 300 bytes of 0xFF, both give no date.
    EXPECT_EQ(exifDateTaken(jpeg), std::nullopt);
    const test::Bytes garbage(300, 0xFF);
    EXPECT_EQ(exifDateTaken(garbage), std::nullopt);
}

TEST(DateTaken, AFileWithoutAnExifDateGivesItsModificationTime) {
    test::TempFolder folder;
    const test::Bytes jpeg = test::encodeJpeg(test::gradient(8, 8));
    const std::string dated =
        folder.write("dated.jpg", test::withExifDates(jpeg, "2021:05:17 08:09:10"));
    const std::string plain = folder.write("plain.jpg", jpeg);
    const std::string png =
        folder.write("fake.png", test::withExifDates(jpeg, "2021:05:17 08:09:10"));
    for (const std::string& path : {dated, plain, png})
        ASSERT_TRUE(test::setFileDay(path, 2018, 3, 4));

    EXPECT_EQ(pictureDateTaken(dated), (DateTaken{2021, 5, 17, 8, 9, 10}));
    // The fallback uses the set file day at 12:00:00.
    EXPECT_EQ(pictureDateTaken(plain), (DateTaken{2018, 3, 4, 12, 0, 0}));
    // Only formats that carry EXIF beside their pixels are searched for it.
    EXPECT_EQ(pictureDateTaken(png), (DateTaken{2018, 3, 4, 12, 0, 0}));
    // A missing path gives no date at all, not even a file time.
    EXPECT_EQ(pictureDateTaken(folder.file("missing.jpg")), std::nullopt);
    EXPECT_EQ(pictureDateTaken(folder.path()), std::nullopt); // a folder is no picture
}

TEST(DateTaken, HeifAndAvifFilesGiveTheDateOfTheirExifItem) {
    test::TempFolder folder;
    const DateTaken exif{2019, 7, 4, 9, 30, 0}, fileDay{2018, 3, 4, 12, 0, 0};
    const test::Bytes heic = test::fuzzSeed("heic-exif-date"),
                      avif = test::fuzzSeed("avif-exif-date");
    // The extension is matched in any case. "avif.heic" reads the same EXIF item as "c.avif",
    // files cut to 200 bytes fall back to the file day, and HEIF bytes named .jpg are not searched
    // as HEIF.
    const struct {
        const char* name;
        test::Bytes bytes;
        DateTaken expected;
    } cases[] = {
        {"a.heic", heic, exif},
        {"b.HEIF", heic, exif},
        {"c.avif", avif, exif},
        {"none.heic", test::fuzzSeed("heic-64x32-orientation6"), fileDay}, // no EXIF item
        {"none.avif", test::fuzzSeed("avif-16x16"), fileDay},
        {"cut.heic", test::Bytes(heic.begin(), heic.begin() + 200), fileDay},
        {"cut.avif", test::Bytes(avif.begin(), avif.begin() + 200), fileDay},
        {"boxes.heic", test::fuzzSeed("heic-boxes-only"), fileDay},
        {"avif.heic", avif, exif}, // one kind of container: named either way
        {"heic.jpg", heic, fileDay},
    };
    for (const auto& c : cases) {
        const std::string path = folder.write(c.name, c.bytes);
        ASSERT_TRUE(test::setFileDay(path, 2018, 3, 4));
        EXPECT_EQ(pictureDateTaken(path), c.expected) << c.name;
    }
}

// Damaged boxes end the search for the EXIF item, never the program: each
// byte of the boxes at the file's head set to 0xFF in turn, or to 0.
TEST(DateTaken, DamagedHeifBoxesGiveTheFileTimeOrTheDate) {
    test::TempFolder folder;
    const test::Bytes heic = test::fuzzSeed("heic-exif-date");
    const std::string path = folder.file("damaged.heic");
    const DateTaken exif{2019, 7, 4, 9, 30, 0}, fileDay{2018, 3, 4, 12, 0, 0};
    // Covers the first 480 bytes, or the whole file if it is shorter; each byte is set to 0 and to
    // 0xFF in turn.
    for (std::size_t at = 0; at < std::min<std::size_t>(heic.size(), 480); ++at)
        for (const std::uint8_t value : {0x00, 0xFF}) {
            test::Bytes damaged = heic;
            damaged[at] = value;
            folder.write("damaged.heic", damaged);
            ASSERT_TRUE(test::setFileDay(path, 2018, 3, 4));
            const std::optional<DateTaken> date = pictureDateTaken(path);
            // Either the EXIF date or the file day is acceptable, and the offset is printed when
            // neither comes back.
            ASSERT_TRUE(date == exif || date == fileDay) << at;
        }
}

TEST(DateTaken, FormatsTheDateInTheLocalesShortForm) {
    // The classic locale gives month/day/two-digit year, so 2021-05-17 becomes "05/17/21".
    EXPECT_EQ(formatDate({2021, 5, 17, 8, 9, 10}, std::locale::classic()), "05/17/21");
    EXPECT_EQ(formatDate({1999, 12, 31, 23, 59, 59}, std::locale::classic()), "12/31/99");
}

} // namespace
} // namespace orvel
