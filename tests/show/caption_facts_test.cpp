/*
 * Checks that the facts read once from a picture file (description, place, date taken) feed
 * caption expansion. Each case reads the file with ReadCaptionFacts, then lets ExpandCaptionTokens
 * ask CaptionFactText for each token's text. A fixed "today" and the classic locale keep the
 * results independent of the clock and the machine.
 */
#include "show/caption_facts.h"

#include "support/exiftool.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// From a photo exiftool tagged to the caption's text: one read gives all.
TEST(CaptionFacts, APhotosTagsBecomeTheCaptionsWhenAndWhere) {
    test::TempFolder folder;
    // One small encoded JPEG serves all three files, so only the tags and file day written
    // afterwards set them apart.
    const test::Bytes jpeg = test::encodeJpeg(test::gradient(8, 8));
    const std::string lisbon = folder.write("lisbon.jpg", jpeg),
                      sea = folder.write("sea.jpg", jpeg), plain = folder.write("plain.jpg", jpeg);
    ASSERT_TRUE(test::TagWithExiftool(
        folder,
        {{lisbon,
          "-DateTimeOriginal=2018:06:01 10:00:00\n-XMP-dc:Description=Tram 28" ORVEL_LISBON_GPS},
         {sea, "-DateTimeOriginal=2024:03:14 10:00:00\n-GPSLatitude=0\n-GPSLatitudeRef=N\n"
               "-GPSLongitude=30\n-GPSLongitudeRef=W"}}));
    // plain.jpg carries no tags, so its date can only come from this file day: 2024-03-01 against
    // today 2024-03-15 gives the "2 weeks ago" of its case.
    ASSERT_TRUE(test::setFileDay(plain, 2024, 3, 1));
    // Against this fixed day, lisbon's 2018-06-01 reads as "5 years ago" and sea's 2024-03-14 as
    // "yesterday".
    const DateTaken today{2024, 3, 15};
    const struct {
        std::string path;
        const char *text, *expected;
    } cases[] = {
        {lisbon, "%description% \u00B7 %place% \u00B7 %ago%",
         "Tram 28 \u00B7 Lisbon, Portugal \u00B7 5 years ago"},
        {lisbon, "%date%", "06/01/18"},
        {sea, "%description% \u00B7 %place% \u00B7 %ago%", "yesterday"}, // mid-ocean: no place
        {plain, "%place% (%ago%)", "(2 weeks ago)"}, // a bracket is no separator
    };
    for (const auto& c : cases) {
        // Facts are read before expansion and captured by reference, so the callback does no file
        // reading per token.
        const CaptionFacts facts = ReadCaptionFacts(c.path);
        EXPECT_EQ(ExpandCaptionTokens(c.text, c.path,
                                      [&](PictureFact fact) {
                                          return CaptionFactText(facts, fact, today,
                                                                 std::locale::classic());
                                      }),
                  c.expected)
            << c.path << " | " << c.text;
    }
}

} // namespace
} // namespace orvel
