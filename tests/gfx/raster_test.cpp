/*
 * Checks the raster routines against worked pictures: stretchCopy's sampling, cropping and
 * mirroring, fills and draws cut at the edges, clip scopes, alpha blending, resizing and the size
 * budget. Source pixels carry their coordinates in their colour, so a destination pixel shows
 * where it was sampled from. The sampling rule used throughout gives destination pixel k of n,
 * copied from a source span of width w starting at from, the column from + (2k+1)·w/(2n) rounded
 * down, with k counted from the right when mirrored.
 */
#include "gfx/raster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace orvel {
namespace {

// A one-row picture whose pixel x has red value x, so a copied pixel tells
// which source column it came from.
Bitmap numberedRow(int w, int h = 1) {
    // Green carries the row, which the row flip test reads; the uint8_t casts wrap past 255, and
    // columnsOf reads single digits, so these pictures stay narrow.
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, rgb(std::uint8_t(x), std::uint8_t(y), 0));
    return b;
}

// The source columns a destination row shows, "." for untouched pixels (blue 255).
std::string columnsOf(const Bitmap& b, int y = 0) {
    std::string s;
    for (int x = 0; x < b.width(); ++x) {
        // Every destination here starts blue 255 while copied pixels have blue 0, which is how
        // untouched pixels are told apart.
        const TColor c = b.pixel(x, y);
        s += blueOf(c) == 255 ? '.' : char('0' + redOf(c));
    }
    return s;
}

TEST(Raster, StretchCopySamplesPixelCentres) {
    struct Case {
        const char* what;
        int destWidth;
        TRect d, s;
        bool mirror;
        const char* columns;
    };
    // Worked by the rule: halved, 3 from 6, samples 6/6=1, 18/6=3 and 30/6=5; three into two
    // samples 3/4=0 and 9/4=2. Off the left edge the six-wide destination from -2 maps one to one,
    // so visible pixels 0 to 3 show columns 2 to 5; off the right edge only destination columns 2
    // and 3 lie on the bitmap.
    const Case cases[] = {
        {"unscaled", 6, {0, 0, 6, 1}, {0, 0, 6, 1}, false, "012345"},
        {"doubled", 6, {0, 0, 6, 1}, {0, 0, 3, 1}, false, "001122"},
        {"halved takes the middle of each pair", 3, {0, 0, 3, 1}, {0, 0, 6, 1}, false, "135"},
        {"three into two", 2, {0, 0, 2, 1}, {0, 0, 3, 1}, false, "02"},
        {"mirrored by flag", 4, {0, 0, 4, 1}, {0, 0, 4, 1}, true, "3210"},
        {"mirrored by reversed rectangle", 4, {4, 0, 0, 1}, {0, 0, 4, 1}, false, "3210"},
        {"reaching off the left edge", 4, {-2, 0, 4, 1}, {0, 0, 6, 1}, false, "2345"},
        {"reaching off the right edge", 4, {2, 0, 8, 1}, {0, 0, 6, 1}, false, "..01"},
        {"source beyond the picture", 6, {0, 0, 6, 1}, {3, 0, 9, 1}, false, "345..."},
        {"empty source", 4, {0, 0, 4, 1}, {2, 0, 2, 1}, false, "...."},
        {"empty destination", 4, {1, 0, 1, 1}, {0, 0, 4, 1}, false, "...."},
    };
    const Bitmap src = numberedRow(6);
    for (const Case& c : cases) {
        Bitmap dst(c.destWidth, 1, rgb(0, 0, 255));
        stretchCopy(dst, c.d, src, c.s, c.mirror, false);
        EXPECT_EQ(columnsOf(dst), c.columns) << c.what;
    }
}

// Rows wide enough for the whole-row permutes, at scales that put their blocks
// and pieces at every offset, against the sampling rule pixel by pixel; the
// destination starts at odd columns so rows begin at every alignment. Copies
// from part of each picture row (a source narrower than the picture) draw
// their rows in pairs, so those run over an odd number of rows.
TEST(Raster, WideStretchCopiesSampleEveryPixelByTheRule) {
    struct Case {
        int srcWidth, destLeft, destWidth;
        bool mirror;
        int from = 0, to = 0; // source columns [from, to); to 0 for the whole row
    };
    const Case cases[] = {
        {400, 0, 1000, false},
        {997, 3, 1000, false},
        {1000, 1, 997, true},
        {1000, 5, 560, false},
        {1000, 2, 430, false},
        {300, 7, 1001, true},
        {1000, 4, 300, false},
        {1000, 0, 260, true},
        {1000, 3, 430, false, 100, 700},
        {1000, 0, 300, false, 50, 950},
        {1000, 1, 260, true, 200, 1000},
        {1000, 6, 700, false, 0, 501},
    };
    const int rows = 5;
    for (const Case& c : cases) {
        Bitmap src(c.srcWidth, rows);
        // Red and green hold the column's low and high bytes and blue the row, so no two source
        // pixels match and a wrong sample cannot pass by chance.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < c.srcWidth; ++x)
                src.setPixel(x, y, rgb(std::uint8_t(x), std::uint8_t(x >> 8), std::uint8_t(y)));
        const int from = c.from, to = c.to ? c.to : c.srcWidth, width = to - from;
        // One spare column past the copy, checked below, catches writes beyond the destination's
        // right edge.
        Bitmap dst(c.destLeft + c.destWidth + 1, rows, rgb(0, 0, 255));
        stretchCopy(dst, {c.destLeft, 0, c.destLeft + c.destWidth, rows}, src, {from, 0, to, rows},
                    c.mirror);
        for (int y = 0; y < rows; ++y) {
            for (int i = 0; i < c.destWidth; ++i) {
                const int k = c.mirror ? c.destWidth - 1 - i : i;
                // For 400 into 1000, i 0 samples 400/2000 = 0, i 2 samples 2000/2000 = 1, and i
                // 999 samples 799600/2000 = 399.
                const int x = from + int((2LL * k + 1) * width / (2LL * c.destWidth));
                ASSERT_EQ(dst.pixel(c.destLeft + i, y), src.pixel(x, y))
                    << width << " into " << c.destWidth << " at " << i << "," << y;
            }
            ASSERT_EQ(dst.pixel(c.destLeft + c.destWidth, y), rgb(0, 0, 255)) << "past the copy";
        }
    }
}

// A 3840 by 2160 frame is past the size at which whole rows go straight to
// memory instead of through the cache: the picture drawn that way, shrunk
// whole, from part of a wider picture, and mirrored, against the rule.
TEST(Raster, StretchCopiesOntoA4kFrameSampleEveryPixelByTheRule) {
    struct Case {
        const char* what;
        TRect s;
        bool mirror;
    };
    const Case cases[] = {
        {"shrunk whole", {0, 0, 4000, 2200}, false},
        {"part of a wider picture", {300, 10, 3700, 2190}, false},
        {"mirrored", {0, 0, 4000, 2200}, true},
    };
    // Bytes vary with x, x/251 and y, so neighbouring pixels, channels and rows all differ.
    Bitmap src(4000, 2200);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < 3 * src.width(); ++x)
            src.row(y)[x] = std::uint8_t(x * 7 + x / 251 + 31 * y);
    Bitmap dst(3840, 2160);
    // One expected row is built and compared with memcmp, three bytes per pixel, rather than
    // asserting each of the eight million pixels.
    std::vector<std::uint8_t> expected(3 * std::size_t(dst.width()));
    for (const Case& c : cases) {
        stretchCopy(dst, dst.bounds(), src, c.s, c.mirror);
        const int sw = c.s.Width(), sh = c.s.Height();
        for (int y = 0; y < dst.height(); ++y) {
            // Rows follow the same centre rule: for the part of a wider picture sh is 2180, so row
            // 0 samples 10 + 2180/4320 = 10.
            const int sy = c.s.Top + int((2LL * y + 1) * sh / (2LL * dst.height()));
            for (int i = 0; i < dst.width(); ++i) {
                const int k = c.mirror ? dst.width() - 1 - i : i;
                const int sx = c.s.Left + int((2LL * k + 1) * sw / (2LL * dst.width()));
                std::memcpy(&expected[3 * std::size_t(i)], src.row(sy) + 3 * sx, 3);
            }
            ASSERT_EQ(std::memcmp(dst.row(y), expected.data(), expected.size()), 0)
                << c.what << ", row " << y;
        }
    }
}

TEST(Raster, StretchCopyMirrorsRowsAndScalesEachAxis) {
    // Green holds the source row, so with the row flip on, destination row y must show source row
    // 2 - y while each column doubles.
    const Bitmap src = numberedRow(2, 3);
    Bitmap dst(4, 3);
    stretchCopy(dst, {0, 0, 4, 3}, src, {0, 0, 2, 3}, false, true);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(greenOf(dst.pixel(0, y)), 2 - y);
        EXPECT_EQ(columnsOf(dst, y), "0011");
    }
}

TEST(Raster, FillAndDrawCutOffAtTheEdges) {
    Bitmap dst(4, 3);
    // The rectangle is cut to columns 0 and 1 and rows 1 and 2, so (0,0) and column 2 keep the
    // bitmap's initial 0.
    fillRect(dst, {-10, 1, 2, 99}, rgb(9, 9, 9));
    EXPECT_EQ(dst.pixel(0, 0), 0u);
    EXPECT_EQ(dst.pixel(1, 2), rgb(9, 9, 9));
    EXPECT_EQ(dst.pixel(2, 1), 0u);

    Bitmap canvas(5, 5, rgb(0, 0, 255));
    // Placed at (3,-1), the 4 by 3 picture shows its columns 0 and 1 in canvas columns 3 and 4,
    // and its rows 1 and 2 in canvas rows 0 and 1; canvas row 2 lies past its end.
    draw(canvas, 3, -1, numberedRow(4, 3));
    EXPECT_EQ(columnsOf(canvas, 0), "...01");
    EXPECT_EQ(columnsOf(canvas, 1), "...01");
    EXPECT_EQ(columnsOf(canvas, 2), ".....");
    draw(canvas, 99, 99, numberedRow(4)); // wholly outside: nothing, no fault
}

TEST(Raster, ClipScopeRestrictsAndRestores) {
    Bitmap dst(6, 6);
    const Region diagonal = Region::rect(0, 0, 2, 2).united(Region::rect(4, 4, 6, 6));
    {
        // dst.clip() is the address of diagonal itself, so the region must outlive the scope;
        // leaving a scope puts back the clip that was there before.
        ClipScope clip(dst, diagonal);
        fill(dst, rgb(1, 2, 3));
        {
            // Nested scopes intersect.
            ClipScope inner(dst, Region::rect(0, 0, 1, 6));
            fill(dst, rgb(7, 7, 7));
        }
        EXPECT_EQ(dst.clip(), &diagonal);
    }
    EXPECT_EQ(dst.clip(), nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const TColor expected = (x == 0 && y < 2)         ? rgb(7, 7, 7)
                                    : diagonal.contains(x, y) ? rgb(1, 2, 3)
                                                              : 0;
            EXPECT_EQ(dst.pixel(x, y), expected) << x << "," << y;
        }

    Bitmap target(4, 4);
    // A 4 by 4 ellipse on a 4 by 4 rectangle is a circle of radius 2 around (2,2): the centre of
    // pixel (0,0) lies about 2.12 away, outside, while (1,1) lies inside.
    drawClipped(target, 0, 0, Bitmap(4, 4, rgb(5, 5, 5)), Region::roundRect(0, 0, 4, 4, 4, 4));
    EXPECT_EQ(target.pixel(0, 0), 0u);
    EXPECT_EQ(target.pixel(1, 1), rgb(5, 5, 5));
    EXPECT_EQ(target.clip(), nullptr);
}

TEST(Raster, AlphaBlendsOverTheDestination) {
    Bitmap dst(3, 1, rgb(0, 0, 200));
    const Bitmap src(3, 1, rgb(100, 0, 0));
    const std::uint8_t alpha[] = {0, 255, 128};
    // Alpha 0 keeps the destination, 255 takes the source, and 128 lands about halfway on each
    // channel.
    drawWithAlpha(dst, 0, 0, src, alpha);
    EXPECT_EQ(dst.pixel(0, 0), rgb(0, 0, 200));
    EXPECT_EQ(dst.pixel(1, 0), rgb(100, 0, 0));
    EXPECT_EQ(dst.pixel(2, 0), rgb(50, 0, 100));
}

TEST(Bitmap, ResizeKeepsSharedPixelsAndFillsTheRest) {
    Bitmap b = numberedRow(3, 2);
    b.resize(4, 3, rgb(0, 0, 255));
    EXPECT_EQ(columnsOf(b, 0), "012.");
    EXPECT_EQ(columnsOf(b, 2), "....");
    // The stride is kept a multiple of four.
    EXPECT_EQ(b.stride() % 4, 0);
    b.resize(2, 1, 0);
    EXPECT_EQ(columnsOf(b, 0), "01");
}

TEST(Bitmap, RefusesSizesBeyondThePictureBudget) {
    // Zero area is allowed however long a side is; negative sizes, 65535 squared and sides past 32
    // bits are refused, and constructing a bitmap past the budget throws std::bad_alloc.
    EXPECT_TRUE(pictureSizeAllowed(6000, 4000));
    EXPECT_TRUE(pictureSizeAllowed(0, 100000));
    EXPECT_FALSE(pictureSizeAllowed(65535, 65535));
    EXPECT_FALSE(pictureSizeAllowed(-1, 10));
    EXPECT_FALSE(pictureSizeAllowed(1LL << 40, 1));
    EXPECT_THROW(Bitmap(60000, 60000), std::bad_alloc);
}

} // namespace
} // namespace orvel
