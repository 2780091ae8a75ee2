#include "transitions/text_halo.h"

#include "gfx/box_blur.h"
#include "gfx/raster.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

int lightness(TColor c) {
    return (redOf(c) + greenOf(c) + blueOf(c)) / 3;
}

// White block text on a white picture: readable only through its halo.
TEST(TextHalo, DarkensAnOutlineAndASofterShadowRoundTheTextOnly) {
    BlockTextRenderer blocks;
    TFont font;
    font.Size = 36; // 48 pixels high: outline 4, shadow offset 4, blur 4
    font.Color = rgb(255, 255, 255);
    const TColor white = rgb(255, 255, 255);
    Bitmap canvas(400, 200, white);
    const int x = 100, y = 60;
    const TSize box = blocks.measure(font, "Sky");
    drawTextHalo(blocks, canvas, x, y, font, "Sky");
    blocks.draw(canvas, x, y, font, "Sky");

    // The text stays as drawn, its outline hugs it in black.
    EXPECT_EQ(canvas.pixel(x + 5, y + 5), white);
    EXPECT_EQ(canvas.pixel(x - 2, y + box.cy / 2), 0u);
    EXPECT_EQ(canvas.pixel(x + box.cx / 2, y - 2), 0u);
    // Below and right of the outline the shadow is dark but not black, and
    // fades with distance; above and left of the outline there is none.
    const int shadowNear = lightness(canvas.pixel(x + box.cx / 2, y + box.cy + 6));
    const int shadowFar = lightness(canvas.pixel(x + box.cx / 2, y + box.cy + 12));
    EXPECT_GT(shadowNear, 0);
    EXPECT_LT(shadowNear, 200);
    EXPECT_GT(shadowFar, shadowNear);
    EXPECT_EQ(canvas.pixel(x - 12, y - 12), white);
    // Nothing changes far from the text.
    EXPECT_EQ(canvas.pixel(10, 10), white);
    EXPECT_EQ(canvas.pixel(x + box.cx + 40, y + box.cy + 40), white);
}

TEST(TextHalo, ClipsAtTheBitmapsEdges) {
    BlockTextRenderer blocks;
    TFont font;
    font.Size = 20;
    const Bitmap grey(30, 20, rgb(200, 200, 200));
    Bitmap canvas = grey;
    for (const TPoint at : {TPoint{-500, 0}, TPoint{0, 900}, TPoint{-40, -300}})
        drawTextHalo(blocks, canvas, at.X, at.Y, font, "Edges");
    drawTextHalo(blocks, canvas, 0, 0, font, "");
    EXPECT_EQ(canvas, grey);
    drawTextHalo(blocks, canvas, 25, 15, font, "Edges"); // hangs over the corner
    EXPECT_EQ(canvas.pixel(24, 16), 0u);
    EXPECT_EQ(canvas.pixel(0, 0), grey.pixel(0, 0));
}

TEST(BoxBlur, KeepsAUniformPictureAndSpreadsAPointEvenly) {
    Bitmap flat(9, 7, rgb(10, 100, 250));
    boxBlur({flat.data(), flat.width(), flat.height(), flat.stride()}, 2, 3);
    EXPECT_EQ(flat, Bitmap(9, 7, rgb(10, 100, 250)));

    std::vector<std::uint8_t> dot(11 * 11, 0);
    dot[5 * 11 + 5] = 250;
    boxBlur({dot.data(), 11, 11, 11, 1}, 1);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) {
            const bool near = std::abs(x - 5) <= 1 && std::abs(y - 5) <= 1;
            EXPECT_EQ(dot[std::size_t(y) * 11 + x], near ? 28 : 0) << x << "," << y; // 250 / 9
        }
}

} // namespace
} // namespace orvel
