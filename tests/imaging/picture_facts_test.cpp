/*
 * Checks readPictureFacts, which gives a picture's description, date taken and GPS position. The
 * first test has exiftool write metadata into JPEG, PNG, WebP and TIFF files, then checks which
 * source wins the description (EXIF before IPTC before XMP), how the GPS reference letters set the
 * signs, and that without an EXIF date the file's modification day is the date. The second test
 * feeds a tagged JPEG through an in-memory file system, cut at every length or named as another
 * format, and accepts only what survives whole or nothing.
 */
#include "imaging/picture_facts.h"

#include "support/exiftool.h"
#include "support/fuzz_seeds.h"
#include "support/memory_file_system.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace orvel {
namespace {

TEST(PictureFacts, ReadsTheDescriptionDateAndPositionExiftoolWrote) {
    test::TempFolder folder;
    const test::Bytes jpeg = test::encodeJpeg(test::gradient(8, 8));
    // seedDate is the date already inside the fuzz seed files, written is the date put in by the
    // tag list, and fileDay is how the day set by setFileDay below reads back, at noon.
    const DateTaken seedDate{2019, 7, 4, 9, 30, 0}, written{2021, 5, 17, 8, 9, 10},
        fileDay{2018, 3, 4, 12, 0, 0};
    // Each tags string holds exiftool arguments one per line; "-E" lets the value carry HTML
    // character entities, so "&#32;" is a space and "&#10;" a line break, and the expected "Two
    // lines" shows the ends trimmed and the break turned into a space. The Latin case writes IPTC
    // in that code page and expects it back as UTF-8.
    const struct {
        const char* name;
        test::Bytes bytes;
        const char* tags;
        const char* description;
        std::optional<GeoPoint> position;
        DateTaken date;
    } cases[] = {
        {"exif.jpg", jpeg,
         "-EXIF:ImageDescription=Tram 28\n-DateTimeOriginal=2021:05:17 08:09:10" ORVEL_LISBON_GPS,
         "Tram 28", GeoPoint{38.7223, -9.1393}, written},
        {"iptc.jpg", jpeg,
         "-IPTC:Caption-Abstract=Harbour at dawn\n-GPSLatitude=33.8688\n-GPSLatitudeRef=S\n"
         "-GPSLongitude=151.2093\n-GPSLongitudeRef=E",
         "Harbour at dawn", GeoPoint{-33.8688, 151.2093}, fileDay},
        {"xmp.png", test::fuzzSeed("png-exif-date"), "-XMP-dc:Description=Sea at dusk",
         "Sea at dusk", std::nullopt, seedDate},
        {"all.jpg", jpeg,
         "-EXIF:ImageDescription=From EXIF\n-IPTC:Caption-Abstract=From IPTC\n"
         "-XMP-dc:Description=From XMP",
         "From EXIF", std::nullopt, fileDay},
        {"both.jpg", jpeg, "-IPTC:Caption-Abstract=From IPTC\n-XMP-dc:Description=From XMP",
         "From IPTC", std::nullopt, fileDay},
        {"lines.jpg", jpeg, "-E\n-EXIF:ImageDescription=&#32;Two&#10;lines&#32;", "Two lines",
         std::nullopt, fileDay},
        {"xmp.webp", test::fuzzSeed("webp-exif-date"),
         "-XMP-dc:Description=Market" ORVEL_LISBON_GPS, "Market", GeoPoint{38.7223, -9.1393},
         seedDate},
        {"exif.tif", test::fuzzSeed("tiff-exif-date"), "-EXIF:ImageDescription=Negative scan",
         "Negative scan", std::nullopt, seedDate},
        {"latin.jpg", jpeg,
         "-charset\niptc=Latin\n-IPTC:Caption-Abstract=Caf\u00E9 \u00E0 Lisbonne",
         "Caf\u00E9 \u00E0 Lisbonne", std::nullopt, fileDay}, // in its own code page
        {"none.jpg", jpeg, "", "", std::nullopt, fileDay},
    };
    // Only tagged files are written before the single exiftool run, which tags them all in one
    // batch.
    std::vector<std::pair<std::string, std::string>> tagged;
    for (const auto& c : cases)
        if (*c.tags) tagged.emplace_back(folder.write(c.name, c.bytes), c.tags);
    ASSERT_TRUE(test::TagWithExiftool(folder, tagged));
    for (const auto& c : cases) {
        // Tagged files were written before the exiftool run; untagged ones are written only now.
        const std::string path = *c.tags ? folder.file(c.name) : folder.write(c.name, c.bytes);
        // The file day is set after exiftool has rewritten the files, since rewriting a file
        // changes its modification time.
        ASSERT_TRUE(test::setFileDay(path, 2018, 3, 4));
        const PictureFacts facts = readPictureFacts(path);
        EXPECT_EQ(facts.description, c.description) << c.name;
        EXPECT_EQ(facts.date, c.date) << c.name;
        // ASSERT stops this case before position is dereferenced when only one side has a value.
        ASSERT_EQ(facts.position.has_value(), c.position.has_value()) << c.name;
        if (c.position) {
            // A tolerance of 1e-6 degrees absorbs the rounding of degrees stored as rationals.
            EXPECT_NEAR(facts.position->lat, c.position->lat, 1e-6) << c.name;
            EXPECT_NEAR(facts.position->lon, c.position->lon, 1e-6) << c.name;
        }
    }
}

// A tagged file cut short anywhere, or named as another format, gives what
// survives or nothing, never a crash; the file's time stands in for the date.
TEST(PictureFacts, ADamagedFileGivesNoValue) {
    test::TempFolder folder;
    const std::string tagged = folder.write("tagged.jpg", test::encodeJpeg(test::gradient(8, 8)));
    ASSERT_TRUE(test::TagWithExiftool(
        folder,
        {{tagged, "-EXIF:ImageDescription=Tram\n-XMP-dc:Description=Tram" ORVEL_LISBON_GPS}}));
    // The tagged bytes are read back from disk so that they can be cut and renamed in memory
    // below.
    std::ifstream in(tagged, std::ios::binary);
    const test::Bytes good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(readPictureFacts(tagged).description, "Tram");

    // While installed lives, readPictureFacts reads files put into this memory file system.
    MemoryFileSystem files;
    const ScopedFileSystem installed(files);
    auto factsOf = [&files](const char* path, const test::Bytes& bytes) {
        // The modification time is given in nanoseconds and is the same for every file, so the
        // fallback date is the same throughout.
        files.PutFile(path, std::string(bytes.begin(), bytes.end()), 1520164800LL * 1000000000);
        return readPictureFacts(path);
    };
    // Every prefix, from empty to one byte short of the whole file, is tried.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        const PictureFacts facts =
            factsOf("/cut.jpg", test::Bytes(good.begin(), good.begin() + std::ptrdiff_t(cut)));
        // The description comes through whole or not at all, never as a fragment of the value.
        ASSERT_TRUE(facts.description.empty() || facts.description == "Tram") << cut;
        // Only the latitude is compared: a surviving position must carry the right value and sign.
        ASSERT_TRUE(!facts.position || std::abs(facts.position->lat - 38.7223) < 1e-6) << cut;
        // Even an empty prefix has a modification time, so a date is always present.
        ASSERT_TRUE(facts.date) << cut; // the file's time
    }
    // JPEG bytes under PNG, GIF or HEIC names are read as those formats, so no description or
    // position is found in them.
    for (const char* path : {"/tagged.png", "/tagged.gif", "/tagged.heic"}) {
        const PictureFacts facts = factsOf(path, good);
        EXPECT_EQ(facts.description, "") << path;
        EXPECT_FALSE(facts.position) << path;
    }
    // 300 bytes of 0xFF hold no metadata, but the file's time still gives a date.
    const PictureFacts garbage = factsOf("/garbage.jpg", test::Bytes(300, 0xFF));
    EXPECT_EQ(garbage.description, "");
    EXPECT_FALSE(garbage.position);
    EXPECT_TRUE(garbage.date);
    // A path absent from the memory file system has no time, so no date at all.
    EXPECT_FALSE(readPictureFacts("/missing.jpg").date);
}

} // namespace
} // namespace orvel
