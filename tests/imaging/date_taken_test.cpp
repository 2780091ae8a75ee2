#include "imaging/date_taken.h"

#include "support/memory_file_system.h"

#include "support/fuzz_seeds.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace orvel {
namespace {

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
    EXPECT_EQ(pictureDateTaken(plain), (DateTaken{2018, 3, 4, 12, 0, 0}));
    // Only formats that carry EXIF beside their pixels are searched for it.
    EXPECT_EQ(pictureDateTaken(png), (DateTaken{2018, 3, 4, 12, 0, 0}));
    EXPECT_EQ(pictureDateTaken(folder.file("missing.jpg")), std::nullopt);
    EXPECT_EQ(pictureDateTaken(folder.path()), std::nullopt); // a folder is no picture
}

// Each file holds the original date in its EXIF directory and a later
// change date in the first one; the original wins.
TEST(DateTaken, EveryFormatCarryingExifGivesTheDateOfItsBlock) {
    test::TempFolder folder;
    const DateTaken exif{2019, 7, 4, 9, 30, 0}, fileDay{2018, 3, 4, 12, 0, 0};
    const test::Bytes heic = test::fuzzSeed("heic-exif-date"),
                      avif = test::fuzzSeed("avif-exif-date"),
                      png = test::fuzzSeed("png-exif-date"),
                      webp = test::fuzzSeed("webp-exif-date"),
                      tiff = test::fuzzSeed("tiff-exif-date");
    test::Bytes webpUnflagged = webp;
    webpUnflagged[20] &= ~0x08; // the header no longer announces the chunk
    const struct {
        const char* name;
        test::Bytes bytes;
        DateTaken expected;
    } cases[] = {
        {"a.heic", heic, exif},
        {"b.HEIF", heic, exif},
        {"c.avif", avif, exif},
        {"d.png", png, exif},
        {"e.webp", webp, exif},
        {"f.tif", tiff, exif}, // little-endian, its directories after the pixels
        {"g.TIFF", test::fuzzSeed("tiff-be-exif-date"), exif},
        {"none.heic", test::fuzzSeed("heic-64x32-orientation6"), fileDay}, // no EXIF item
        {"none.avif", test::fuzzSeed("avif-16x16"), fileDay},
        {"unflagged.webp", webpUnflagged, fileDay},
        {"boxes.heic", test::fuzzSeed("heic-boxes-only"), fileDay},
        {"avif.heic", avif, exif}, // one kind of container: named either way
        {"heic.jpg", heic, fileDay},
        {"png.tif", png, fileDay},
    };
    for (const auto& c : cases) {
        const std::string path = folder.write(c.name, c.bytes);
        ASSERT_TRUE(test::setFileDay(path, 2018, 3, 4));
        EXPECT_EQ(pictureDateTaken(path), c.expected) << c.name;
    }
}

// Damaged or cut structures end the search for the EXIF block, never the
// program: each byte of each file set to 0 in turn, or to 0xFF, and each file
// cut short at every length. Outside the date texts, damage gives the date
// taken, the change date or the file's time; inside them, any date.
TEST(DateTaken, DamagedFilesGiveTheFileTimeOrADateOfTheirOwn) {
    MemoryFileSystem files;
    const ScopedFileSystem installed(files);
    const long long mtimeNs = 1520164800LL * 1000000000;
    files.PutFile("/plain.tif", "no picture", mtimeNs);
    const std::optional<DateTaken> fileTime = pictureDateTaken("/plain.tif");
    ASSERT_TRUE(fileTime);
    const DateTaken taken{2019, 7, 4, 9, 30, 0}, changed{2023, 1, 1, 0, 0, 0};
    const struct {
        const char *seed, *path;
    } cases[] = {
        {"heic-exif-date", "/a.heic"}, {"avif-exif-date", "/a.avif"},
        {"png-exif-date", "/a.png"},   {"webp-exif-date", "/a.webp"},
        {"tiff-exif-date", "/a.tif"},  {"tiff-be-exif-date", "/a.tif"},
    };
    for (const auto& c : cases) {
        const test::Bytes good = test::fuzzSeed(c.seed);
        auto inDateText = [&good](std::size_t at) {
            for (const std::string_view text : {"2019:07:04 09:30:00", "2023:01:01 00:00:00"})
                for (auto t = good.begin();
                     (t = std::search(t, good.end(), text.begin(), text.end())) != good.end(); ++t)
                    if (at >= std::size_t(t - good.begin()) &&
                        at < std::size_t(t - good.begin()) + text.size())
                        return true;
            return false;
        };
        auto dateOf = [&](const test::Bytes& bytes) {
            files.PutFile(c.path, std::string(bytes.begin(), bytes.end()), mtimeNs);
            return pictureDateTaken(c.path);
        };
        ASSERT_EQ(dateOf(good), taken) << c.seed;
        for (std::size_t at = 0; at < good.size(); ++at) {
            for (const std::uint8_t value : {0x00, 0xFF}) {
                test::Bytes damaged = good;
                damaged[at] = value;
                const std::optional<DateTaken> date = dateOf(damaged);
                ASSERT_TRUE(date) << c.seed << " damaged at " << at;
                if (!inDateText(at)) {
                    ASSERT_TRUE(date == taken || date == changed || date == fileTime)
                        << c.seed << " damaged at " << at;
                }
            }
            const std::optional<DateTaken> date =
                dateOf(test::Bytes(good.begin(), good.begin() + std::ptrdiff_t(at)));
            ASSERT_TRUE(date == taken || date == changed || date == fileTime)
                << c.seed << " cut at " << at;
        }
    }
}

TEST(DateTaken, FormatsTheDateInTheLocalesShortForm) {
    EXPECT_EQ(formatDate({2021, 5, 17, 8, 9, 10}, std::locale::classic()), "05/17/21");
    EXPECT_EQ(formatDate({1999, 12, 31, 23, 59, 59}, std::locale::classic()), "12/31/99");
}

} // namespace
} // namespace orvel
