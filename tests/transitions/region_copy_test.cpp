// Composing a frame through a region against choosing every pixel on its own,
// with every unit that chooses bytes through a mask (units this processor
// cannot execute are skipped): rows of few long spans and of many short ones,
// bands that follow each other with fewer spans than the one before, spans
// reaching past the frame, and a picture smaller than the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/random.h"
#include "gfx/bitmap.h"
#include "support/processor_units.h"
#include "transitions/region_copy.h"

namespace orvel {
namespace {

Bitmap Noise(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x)
            b.row(y)[x] = std::uint8_t(Random(256));
    return b;
}

// Bands of one to four rows from above the frame to below it, each with up to
// forty spans: runs of one to six pixels or long ones, some past either side.
Region RandomRegion(int w, int h) {
    RegionBuilder builder;
    std::vector<Region::Span> spans;
    for (int y = -2; y < h + 2;) {
        const int bottom = y + 1 + Random(4);
        spans.clear();
        const int count = Random(3) == 0 ? Random(4) : Random(41);
        const int longest = Random(2) == 0 ? 6 : w;
        for (int x = -3 + Random(4), i = 0; i < count && x < w + 3; ++i) {
            const int right = x + 1 + Random(longest);
            spans.push_back({x, right});
            x = right + 1 + Random(6);
        }
        builder.addBand(y, bottom, spans);
        y = bottom;
    }
    return builder.take();
}

using SelectUnits = test::ProcessorUnitTest;

// Every length up to past two wide vectors, at every offset within a word:
// the units' ends must neither drop a byte nor write one past the end.
TEST_P(SelectUnits, EveryLengthAndOffsetEqualsTheByteRule) {
    constexpr std::size_t kMost = 70, kSpace = kMost + 8 + 8;
    std::vector<std::uint8_t> background(kSpace), picture(kSpace), mask(kSpace);
    for (std::size_t i = 0; i < kSpace; ++i) {
        background[i] = std::uint8_t(37 * i + 11);
        picture[i] = std::uint8_t(255 - 53 * i);
        mask[i] = (i * i / 3) % 2 ? 0xFF : 0x00;
    }
    for (std::size_t offset = 0; offset < 8; ++offset)
        for (std::size_t n = 0; n <= kMost; ++n)
            for (const bool inPlace : {false, true}) {
                // Bytes outside the run keep what the output held.
                std::vector<std::uint8_t> out =
                    inPlace ? background : std::vector<std::uint8_t>(kSpace, 0x5a);
                std::vector<std::uint8_t> direct = out;
                SelectBytesDirect(direct.data() + offset, background.data() + offset,
                                  picture.data() + offset, mask.data() + offset, n);
                SelectBytes(out.data() + offset, (inPlace ? out : background).data() + offset,
                            picture.data() + offset, mask.data() + offset, n, GetParam());
                ASSERT_EQ(out, direct) << "offset " << offset << ", " << n << " bytes"
                                       << (inPlace ? ", in place" : "");
            }
}

TEST_P(SelectUnits, EveryPixelFromThePictureInsideAndTheBackgroundOutside) {
    struct Case {
        int w, h, pictureW, pictureH;
    };
    const Case cases[] = {
        {1, 1, 1, 1},       {1, 9, 1, 9},       {11, 7, 11, 7},   {37, 20, 37, 20},
        {100, 30, 100, 30}, {129, 16, 129, 16}, {64, 20, 50, 13}, // picture smaller than the frame
    };
    SetRandSeed(11);
    for (const Case& c : cases)
        for (int round = 0; round < 20; ++round)
            for (const bool inPlace : {false, true}) {
                const Bitmap background = Noise(c.w, c.h), picture = Noise(c.pictureW, c.pictureH);
                const Region region = RandomRegion(c.w, c.h);
                Bitmap screen = inPlace ? background : Noise(c.w, c.h);
                ComposeThroughRegion(screen, inPlace ? screen : background, picture, region,
                                     GetParam());
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < c.w; ++x) {
                        const bool in = x < c.pictureW && y < c.pictureH && region.contains(x, y);
                        ASSERT_EQ(screen.pixel(x, y),
                                  in ? picture.pixel(x, y) : background.pixel(x, y))
                            << c.w << "x" << c.h << " round " << round
                            << (inPlace ? " in place" : "") << " at " << x << "," << y;
                    }
            }
}

INSTANTIATE_TEST_SUITE_P(Units, SelectUnits, testing::ValuesIn(kSelectUnits.units), test::UnitName);

} // namespace
} // namespace orvel
