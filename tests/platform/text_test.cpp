/*
 * Tests the two text renderers. The font-backed one must resolve any face name to some font file,
 * grow with point size, and draw only inside its measured box without filling a background. The
 * block renderer gives fixed sizes for each character.
 */
#include "platform/sdl/ttf_text_renderer.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(Text, AMissingFaceNameResolvesToSomeFace) {
    const TtfTextRenderer text;
    // Whether or not a face name is installed, and whatever the bold and italic flags, some
    // non-empty file path must come back.
    EXPECT_FALSE(text.matchFontFile("MS Sans Serif", false, false).empty());
    EXPECT_FALSE(text.matchFontFile("No Such Face 123", true, true).empty());
}

TEST(Text, DrawsInsideItsMeasuredBoxOnATransparentBackground) {
    TtfTextRenderer text;
    ASSERT_TRUE(text.ready());
    TFont font;
    font.Size = 24;
    font.Color = rgb(255, 255, 0);
    const TSize small = text.measure(font, "Orvel");
    font.Size = 48;
    const TSize large = text.measure(font, "Orvel");
    EXPECT_GT(small.cx, 0);
    EXPECT_GT(large.cx, small.cx * 3 / 2); // points scale the face
    EXPECT_GT(large.cy, small.cy * 3 / 2);

    const TColor ground = rgb(0, 0, 100);
    Bitmap canvas(200, 100, ground);
    text.draw(canvas, 10, 20, font, "Orvel");
    int inked = 0, outside = 0, untouched = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            // The box uses the 48-point measure because the font still has Size 48 when it is
            // drawn, placed at the draw origin (10, 20).
            const bool inBox = x >= 10 && x < 10 + large.cx && y >= 20 && y < 20 + large.cy;
            const bool changed = canvas.pixel(x, y) != ground;
            inked += inBox && changed;
            outside += !inBox && changed;
            untouched += inBox && !changed;
        }
    EXPECT_GT(inked, 100);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(untouched, inked); // no background box behind the letters
}

TEST(Text, BlockRendererIsDeterministic) {
    BlockTextRenderer blocks;
    TFont font; // 8 points: 11 pixels high, 5 wide per character
    // Three characters at 5 pixels each give a width of 15, and the height is the fixed 11.
    EXPECT_EQ(blocks.measure(font, "abc"), (TSize{15, 11}));
    EXPECT_EQ(blocks.measure(font, "\xC3\xA9t\xC3\xA9"), (TSize{15, 11})); // counts characters
    // An empty string measures zero both ways, not one line high.
    EXPECT_EQ(blocks.measure(font, ""), (TSize{0, 0}));
}

} // namespace
} // namespace orvel
