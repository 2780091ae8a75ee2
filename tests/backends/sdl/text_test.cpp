#include "sdl/ttf_text_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace orvel {
namespace {

TEST(Text, AMissingFaceNameResolvesToSomeFace) {
    const TtfTextRenderer text;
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

// The text drawn in yellow on blue, with the pixels it inked.
struct Drawn {
    Bitmap canvas;
    int inked = 0;
};
Drawn drawn(TtfTextRenderer& text, const TFont& font, const char* s) {
    const TSize size = text.measure(font, s);
    Drawn d{Bitmap(std::max(1, size.cx), std::max(1, size.cy), rgb(0, 0, 100))};
    text.draw(d.canvas, 0, 0, font, s);
    for (int y = 0; y < d.canvas.height(); ++y)
        for (int x = 0; x < d.canvas.width(); ++x)
            d.inked += d.canvas.pixel(x, y) != rgb(0, 0, 100);
    return d;
}

TEST(Text, CharactersTheFaceLacksComeFromAnInstalledFaceThatHasThem) {
    TtfTextRenderer text;
    ASSERT_TRUE(text.ready());
    ASSERT_NE(text.matchFontFile("WenQuanYi Zen Hei", false, false).find("wqy"), std::string::npos)
        << "the test needs fonts-wqy-zenhei (scripts/setup.sh installs it)";
    TFont latin;
    latin.Name = "DejaVu Sans";
    latin.Size = 20;
    latin.Color = rgb(255, 255, 0);
    TFont cjk = latin;
    cjk.Name = "WenQuanYi Zen Hei";

    // Without a fallback both would be the same missing-glyph box.
    const Drawn sun = drawn(text, latin, "\xE6\x97\xA5"), book = drawn(text, latin, "\xE6\x9C\xAC");
    EXPECT_GT(sun.inked, 20);
    EXPECT_GT(book.inked, 20);
    EXPECT_FALSE(sun.canvas == book.canvas);
    EXPECT_EQ(sun.canvas, drawn(text, cjk, "\xE6\x97\xA5").canvas); // the CJK face's own glyph

    // A mixed caption: the Latin part keeps its face and its width; the CJK
    // part adds what it measures in the face that has it.
    const std::string name = "Caf\xC3\xA9_Z\xC3\xBCrich_";
    const TSize mixed = text.measure(latin, name + "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(mixed.cx,
              text.measure(latin, name).cx + text.measure(cjk, "\xE6\x97\xA5\xE6\x9C\xAC").cx);
    EXPECT_GE(mixed.cy, text.measure(latin, name).cy);
    const Drawn whole = drawn(text, latin, (name + "\xE6\x97\xA5\xE6\x9C\xAC").c_str());
    EXPECT_GT(whole.inked, drawn(text, latin, name.c_str()).inked + sun.inked);
}

TEST(Text, BlockRendererIsDeterministic) {
    BlockTextRenderer blocks;
    TFont font; // 8 points: 11 pixels high, 5 wide per character
    EXPECT_EQ(blocks.measure(font, "abc"), (TSize{15, 11}));
    EXPECT_EQ(blocks.measure(font, "\xC3\xA9t\xC3\xA9"), (TSize{15, 11})); // counts characters
    EXPECT_EQ(blocks.measure(font, ""), (TSize{0, 0}));
}

} // namespace
} // namespace orvel
