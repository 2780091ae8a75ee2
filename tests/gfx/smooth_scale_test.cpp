/*
 * Checks the smooth scaler against hand-worked pictures, against a floating-point model of its two
 * filters, and on whole bitmaps. Grey pictures go through scaled(), which copies them into rows
 * one byte wider than the picture, scales, reads the pixels back and checks that each destination
 * row's spare byte is untouched. Shrinking an axis is expected to average the source area each
 * output pixel covers. Enlarging is expected to interpolate linearly between pixel centres,
 * clamped at the edges. The bitmap tests cover uniform colour, a clipping window, separate
 * channels and an empty source.
 */
#include "gfx/smooth_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace orvel {
namespace {

using Grey = std::vector<int>; // one byte a pixel, row after row

// Scales a w x h grey picture to dw x dh through rows with a padded stride;
// the padding byte after each destination row must stay as it was.
Grey scaled(const Grey& in, int w, int h, int dw, int dh) {
    // Source padding is 7 and destination padding 9, so a scaler that read or wrote past a row's
    // width would either change a result or trip the check of the padding byte.
    std::vector<std::uint8_t> src(std::size_t((w + 1) * h), 7), dst(std::size_t((dw + 1) * dh), 9);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src[std::size_t(y * (w + 1) + x)] = std::uint8_t(in[std::size_t(y * w + x)]);
    smoothScale(PixelRows{src.data(), w, h, w + 1, 1},
                MutablePixelRows{dst.data(), dw, dh, dw + 1, 1});
    Grey out;
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x)
            out.push_back(dst[std::size_t(y * (dw + 1) + x)]);
        // Checked inside the loop so each row's own padding byte is named when it fails.
        EXPECT_EQ(dst[std::size_t(y * (dw + 1) + dw)], 9) << "padding of row " << y;
    }
    return out;
}

// A w x h grey picture scaled to dw x dh.
struct Case {
    const char* what;
    int w, h, dw, dh;
    Grey in, out;
};

void expectScaled(const Case& c) {
    EXPECT_EQ(scaled(c.in, c.w, c.h, c.dw, c.dh), c.out) << c.what;
}

TEST(SmoothScale, ShrinkingAveragesTheCoveredArea) {
    // Worked example for three into two: output 0 covers source [0, 1.5), so (30·1 + 60·0.5) / 1.5
    // = 40, and output 1 gives (60·0.5 + 90·1) / 1.5 = 80. For five into two, (100 + 100 + 50·0.5)
    // / 2.5 = 90. The vertical case expects 127.5 to become 128, so halves round up.
    const Case cases[] = {
        {"halved: each 2x2 block", 4, 2, 2, 1, {0, 40, 100, 200, 20, 60, 100, 0}, {30, 100}},
        {"three into two: 2/3 and 1/3 shares", 3, 1, 2, 1, {30, 60, 90}, {40, 80}},
        {"three into one", 3, 1, 1, 1, {10, 20, 60}, {30}},
        {"a whole 3x3 into one pixel", 3, 3, 1, 1, {9, 0, 0, 0, 9, 0, 0, 0, 72}, {10}},
        {"five into two: 2.5 pixels each", 5, 1, 2, 1, {100, 100, 50, 0, 0}, {90, 10}},
        {"vertical only", 1, 4, 1, 2, {0, 255, 10, 20}, {128, 15}},
        {"a fine line survives as grey", 6, 1, 2, 1, {0, 255, 0, 0, 0, 0}, {85, 0}},
    };
    for (const Case& c : cases)
        expectScaled(c);
}

TEST(SmoothScale, EnlargingInterpolatesBetweenPixelCentres) {
    // For doubling, sample positions are (i + 0.5)·2/4 − 0.5, which gives −0.25, 0.25, 0.75 and
    // 1.25. Clamping the outer two to 0 and 1 yields 0, 50, 150 and 200.
    const Case cases[] = {
        {"doubled: quarter steps, edges clamped", 2, 1, 4, 1, {0, 200}, {0, 50, 150, 200}},
        {"one pixel grows uniform", 1, 1, 3, 2, {77}, {77, 77, 77, 77, 77, 77}},
        {"both axes",
         2,
         2,
         4,
         4,
         {0, 160, 80, 240},
         {0, 40, 120, 160, 20, 60, 140, 180, 60, 100, 180, 220, 80, 120, 200, 240}},
        {"shrunk across, grown down", 4, 1, 2, 2, {0, 40, 100, 200}, {20, 150, 20, 150}},
    };
    for (const Case& c : cases)
        expectScaled(c);
}

// The filters in floating point, one axis: area average or clamped linear.
std::vector<double> referenceAxis(const std::vector<double>& in, int m) {
    // Shrinks when m < n and otherwise interpolates, so equal sizes take the linear branch and
    // give each pixel back unchanged.
    const int n = int(in.size());
    std::vector<double> out(std::size_t(m), 0.0);
    for (int i = 0; i < m; ++i) {
        if (m < n) {
            const double lo = double(i) * n / m, hi = double(i + 1) * n / m;
            // Output i covers [i·n/m, (i+1)·n/m). For n = 5 and m = 2, output 0 takes pixels 0, 1
            // and 2 with weights 1, 1 and 0.5, then divides by 2.5. Stopping at j < hi skips a
            // pixel that would add zero weight.
            for (int j = int(lo); j < n && j < hi; ++j)
                out[std::size_t(i)] +=
                    in[std::size_t(j)] * (std::min(hi, j + 1.0) - std::max(lo, double(j)));
            out[std::size_t(i)] /= hi - lo;
        } else {
            const double at = std::clamp((i + 0.5) * n / m - 0.5, 0.0, double(n - 1));
            // Clamping k to n − 1 keeps the last sample, and a one-pixel row, from reading past
            // the end.
            const int j = std::min(int(at), n - 1), k = std::min(j + 1, n - 1);
            out[std::size_t(i)] =
                in[std::size_t(j)] * (1 - (at - j)) + in[std::size_t(k)] * (at - j);
        }
    }
    return out;
}

// Each size is filtered across every row and then down every column in doubles. The scaler's
// integer output may differ from that by at most one step. The sizes mix shrinking on one axis
// with growing on the other, and include one-pixel sides.
TEST(SmoothScale, MatchesTheFiltersWithinOneStepAtAwkwardSizes) {
    const int sizes[][4] = {{1, 1, 5, 3},   {2, 3, 1, 7},    {7, 2, 3, 5},   {13, 11, 4, 17},
                            {100, 3, 9, 2}, {9, 100, 20, 1}, {5, 4, 6, 4},   {33, 1, 32, 1},
                            {2, 2, 3, 1},   {64, 48, 5, 47}, {3, 9, 200, 4}, {17, 17, 16, 18}};
    for (const auto& s : sizes) {
        const int w = s[0], h = s[1], dw = s[2], dh = s[3];
        Grey in(std::size_t(w * h));
        for (int i = 0; i < w * h; ++i)
            in[std::size_t(i)] = (i * 97 + (i / w) * 31) % 256;
        std::vector<std::vector<double>> across;
        for (int y = 0; y < h; ++y)
            across.push_back(referenceAxis(
                std::vector<double>(in.begin() + y * w, in.begin() + (y + 1) * w), dw));
        const Grey out = scaled(in, w, h, dw, dh);
        for (int x = 0; x < dw; ++x) {
            std::vector<double> column;
            for (int y = 0; y < h; ++y)
                column.push_back(across[std::size_t(y)][std::size_t(x)]);
            const std::vector<double> expected = referenceAxis(column, dh);
            for (int y = 0; y < dh; ++y)
                ASSERT_NEAR(out[std::size_t(y * dw + x)], expected[std::size_t(y)], 1.0)
                    << w << "x" << h << " into " << dw << "x" << dh << " at " << x << "," << y;
        }
    }
}

TEST(SmoothScale, UniformPicturesStayUniformAtAnySize) {
    // The channel values 255 and 1 sit at the ends of the range, so weights that do not sum
    // exactly to one would show as a changed byte.
    const TColor colour = rgb(255, 1, 128);
    const TSize sizes[][2] = {{{7, 5}, {3, 2}},  {{3, 2}, {11, 9}}, {{1000, 3}, {7, 1}},
                              {{5, 5}, {5, 13}}, {{2, 9}, {1, 1}},  {{1, 1}, {1, 1}}};
    for (const auto& s : sizes) {
        const Bitmap src(s[0].cx, s[0].cy, colour);
        Bitmap dst(s[1].cx, s[1].cy);
        smoothScale(src, dst);
        for (int y = 0; y < dst.height(); ++y)
            for (int x = 0; x < dst.width(); ++x)
                ASSERT_EQ(dst.pixel(x, y), colour)
                    << s[0].cx << "x" << s[0].cy << " at " << x << "," << y;
    }
}

// The destination is first filled with rgb(1, 2, 3). Pixels inside the window must equal the whole
// scaling exactly, and every pixel outside must keep that fill. This holds whether the window is
// clipped at the destination edge or lies wholly outside it.
TEST(SmoothScale, AWindowGetsExactlyThePixelsOfTheWholeScaling) {
    const struct {
        int w, h, dw, dh;
        TRect window;
    } cases[] = {
        {7, 5, 40, 30, {0, 0, 11, 30}},   // growing: a bar at the left
        {7, 5, 40, 30, {29, 3, 40, 30}},  // a bar at the right, from row 3
        {40, 30, 9, 7, {2, 1, 8, 6}},     // shrinking
        {9, 7, 9, 7, {3, 2, 5, 4}},       // the same size
        {7, 5, 40, 30, {30, 20, 90, 90}}, // reaching past the destination
        {7, 5, 40, 30, {50, 0, 60, 5}},   // outside it: nothing
    };
    for (const auto& c : cases) {
        Bitmap src(c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                src.setPixel(x, y,
                             rgb(std::uint8_t(x * 37 + y * 11), std::uint8_t(y * 50),
                                 std::uint8_t(x * y * 9)));
        Bitmap whole(c.dw, c.dh), part(c.dw, c.dh, rgb(1, 2, 3));
        smoothScale(src, whole);
        smoothScale(PixelRows{src.data(), c.w, c.h, src.stride()},
                    MutablePixelRows{part.data(), c.dw, c.dh, part.stride()}, c.window);
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                ASSERT_EQ(part.pixel(x, y),
                          c.window.Contains(x, y) ? whole.pixel(x, y) : rgb(1, 2, 3))
                    << c.w << "x" << c.h << " to " << c.dw << "x" << c.dh << " at " << x << ","
                    << y;
    }
}

TEST(SmoothScale, ChannelsAreScaledApart) {
    Bitmap src(2, 1);
    src.setPixel(0, 0, rgb(200, 0, 10));
    src.setPixel(1, 0, rgb(0, 100, 30));
    Bitmap dst(1, 1);
    smoothScale(src, dst);
    // Each channel is averaged on its own: (200+0)/2 = 100, (0+100)/2 = 50 and (10+30)/2 = 20.
    EXPECT_EQ(dst.pixel(0, 0), rgb(100, 50, 20));

    Bitmap empty, untouched(2, 2, rgb(1, 2, 3));
    // Scaling from a default-constructed bitmap must leave the destination's pixels as they were.
    smoothScale(empty, untouched);
    EXPECT_EQ(untouched.pixel(1, 1), rgb(1, 2, 3));
}

} // namespace
} // namespace orvel
