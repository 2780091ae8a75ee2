/*
 * Checks pixel regions kept as horizontal bands of spans: set operations on random rectangles
 * against their pixel-by-pixel definitions, equality of equal pixel sets, half-open rectangles,
 * rounded rectangles and polygons sampled at pixel centres under the non-zero winding rule, and
 * translation. countPixels compares a region with a predicate over a fixed window, and
 * expectCanonical checks the band form each operation must produce.
 */
#include "gfx/region.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace orvel {
namespace {

// Every pixel of a small window tested one by one against a predicate.
template <class Pred> long long countPixels(const Region& r, Pred pred) {
    // The window runs from -5 to 44 on each axis, so pixels just outside the shapes are checked
    // too.
    long long mismatches = 0;
    for (int y = -5; y < 45; ++y)
        for (int x = -5; x < 45; ++x)
            mismatches += r.contains(x, y) != pred(x, y);
    return mismatches;
}

// The form checked: bands run top to bottom without overlap and are never empty, spans in a band
// run left to right with a gap between neighbours, and two bands that touch vertically never hold
// the same spans, since those would be one band.
void expectCanonical(const Region& r) {
    const auto& bands = r.bands();
    for (std::size_t i = 0; i < bands.size(); ++i) {
        ASSERT_LT(bands[i].top, bands[i].bottom);
        ASSERT_GT(bands[i].count, 0u);
        const auto spans = r.spans(bands[i]);
        for (std::size_t k = 0; k < spans.size(); ++k) {
            ASSERT_LT(spans[k].left, spans[k].right);
            if (k > 0) {
                ASSERT_LT(spans[k - 1].right, spans[k].left); // not even touching
            }
        }
        if (i > 0) {
            ASSERT_LE(bands[i - 1].bottom, bands[i].top);
            const auto prev = r.spans(bands[i - 1]);
            if (bands[i - 1].bottom == bands[i].top) {
                ASSERT_FALSE(std::equal(prev.begin(), prev.end(), spans.begin(), spans.end()));
            }
        }
    }
}

TEST(Region, SetAlgebraHoldsForRandomRectangles) {
    // Fixed seeds keep every round reproducible.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> coord(0, 40);
    auto randomRegion = [&] {
        Region r;
        for (int i = 0; i < 6; ++i) {
            const int x = coord(gen), y = coord(gen);
            // Each rectangle is 1 to 14 pixels a side, placed at coordinates 0 to 40.
            r = r.united(Region::rect(x, y, x + coord(gen) / 3 + 1, y + coord(gen) / 3 + 1));
        }
        return r;
    };
    for (int round = 0; round < 50; ++round) {
        const Region a = randomRegion(), b = randomRegion();
        const Region u = a.united(b), i = a.intersected(b), x = a.xored(b), d = a.subtracted(b);
        for (const Region* r : {&a, &b, &u, &i, &x, &d})
            expectCanonical(*r);
        // Inclusion-exclusion on areas, xor as union less intersection, and a rebuilt from its
        // parts, then each result pixel by pixel against its definition.
        EXPECT_EQ(u.area(), a.area() + b.area() - i.area());
        EXPECT_EQ(x, u.subtracted(i));
        EXPECT_EQ(d.united(i), a);
        EXPECT_EQ(countPixels(
                      u, [&](int px, int py) { return a.contains(px, py) || b.contains(px, py); }),
                  0);
        EXPECT_EQ(countPixels(
                      x, [&](int px, int py) { return a.contains(px, py) != b.contains(px, py); }),
                  0);
        EXPECT_EQ(countPixels(
                      i, [&](int px, int py) { return a.contains(px, py) && b.contains(px, py); }),
                  0);
    }
}

TEST(Region, EqualPixelSetsHaveEqualBands) {
    const Region whole = Region::rect(0, 0, 10, 10);
    // Stacked halves share spans and merge into one band; side-by-side halves touch and merge into
    // one span, so both must equal the single rectangle.
    const Region halves = Region::rect(0, 0, 10, 5).united(Region::rect(0, 5, 10, 10));
    const Region sides = Region::rect(0, 0, 4, 10).united(Region::rect(4, 0, 10, 10));
    EXPECT_EQ(halves, whole);
    EXPECT_EQ(sides, whole);
    ASSERT_EQ(sides.bands().size(), 1u);
    EXPECT_TRUE(whole.xored(whole).empty());
    // A rectangle of zero width holds no pixels.
    EXPECT_TRUE(Region::rect(5, 5, 5, 9).empty());
}

TEST(Region, RectangleHoldsLeftTopButNotRightBottom) {
    const Region r = Region::rect(2, 3, 6, 8);
    // Right and bottom are excluded: 4 columns by 5 rows make 20.
    EXPECT_EQ(r.area(), 20);
    EXPECT_EQ(r.bounds(), (TRect{2, 3, 6, 8}));
    EXPECT_TRUE(r.contains(2, 3));
    EXPECT_FALSE(r.contains(6, 3));
    EXPECT_FALSE(r.contains(2, 8));
}

TEST(Region, RoundedRectangleCutsCornersByPixelCentres) {
    // A 10 x 10 rectangle with a 10 x 10 ellipse is the inscribed circle of
    // radius 5 around (5, 5): a pixel is in when its centre is within 5.
    const Region circle = Region::roundRect(0, 0, 10, 10, 10, 10);
    EXPECT_EQ(countPixels(circle,
                          [](int x, int y) {
                              const double dx = x + 0.5 - 5, dy = y + 0.5 - 5;
                              return x >= 0 && y >= 0 && x < 10 && y < 10 &&
                                     dx * dx + dy * dy <= 25;
                          }),
              0);
    // Small corners only nibble the corner pixel; an oversized ellipse is
    // reduced to the rectangle.
    const Region nibbled = Region::roundRect(0, 0, 8, 6, 4, 4);
    EXPECT_FALSE(nibbled.contains(0, 0));
    EXPECT_TRUE(nibbled.contains(1, 0));
    EXPECT_TRUE(nibbled.contains(0, 1));
    EXPECT_FALSE(nibbled.contains(7, 5));
    EXPECT_EQ(nibbled.area(), 48 - 4);
    EXPECT_EQ(Region::roundRect(0, 0, 10, 10, 400, 400), circle);
    // An ellipse of zero size cuts nothing.
    EXPECT_EQ(Region::roundRect(0, 0, 10, 10, 0, 0), Region::rect(0, 0, 10, 10));
}

TEST(Region, PolygonFollowsTheWindingRule) {
    // A right triangle: pixel centres under the diagonal x + y < 10.
    const std::vector<TPoint> triangle{{0, 0}, {10, 0}, {0, 10}};
    EXPECT_EQ(countPixels(Region::polygon(triangle),
                          [](int x, int y) { return x >= 0 && y >= 0 && x + y + 1 < 10; }),
              0);
    // A square traced twice around has winding 2 everywhere inside: still filled.
    const std::vector<TPoint> twice{{0, 0}, {10, 0}, {10, 10}, {0, 10},
                                    {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(Region::polygon(twice), Region::rect(0, 0, 10, 10));
    // A five-pointed star drawn in one stroke keeps its centre (winding 2).
    const std::vector<TPoint> star{{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
    const Region s = Region::polygon(star);
    // The centre has winding 2 and stays in under the non-zero rule, where an even-odd rule would
    // leave it empty.
    EXPECT_TRUE(s.contains(20, 20));
    EXPECT_TRUE(s.contains(20, 3));
    EXPECT_FALSE(s.contains(2, 30));
    // Orientation does not matter.
    const std::vector<TPoint> reversed{{0, 10}, {10, 0}, {0, 0}};
    EXPECT_EQ(Region::polygon(reversed), Region::polygon(triangle));
    // Two points enclose no area.
    EXPECT_TRUE(Region::polygon(std::vector<TPoint>{{0, 0}, {5, 5}}).empty());
}

TEST(Region, RandomPolygonsMatchTheWindingNumberAtEveryPixelCentre) {
    // Self-crossing outlines with repeated points and flat edges: a pixel is in
    // when the crossings at or left of its centre sum to a non-zero winding.
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> coord(-3, 42), count(3, 9);
    for (int round = 0; round < 300; ++round) {
        std::vector<TPoint> points(std::size_t(count(rng)));
        for (TPoint& p : points)
            p = {coord(rng), coord(rng)};
        // Every fourth round forces a flat first edge and every fifth a zero-length one; round 0
        // gets both.
        if (round % 4 == 0) points[1].Y = points[0].Y;
        if (round % 5 == 0) points[2] = points[1];
        const Region r = Region::polygon(points);
        expectCanonical(r);
        const auto winding = [&](int x, int y) {
            const double cx = x + 0.5, cy = y + 0.5;
            int w = 0;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const TPoint p = points[i], q = points[(i + 1) % points.size()];
                // Flat edges never cross a scan line; each other edge counts over [top, bottom),
                // so a vertex shared by two edges is counted once.
                if (p.Y == q.Y) continue;
                const bool down = p.Y < q.Y;
                if (cy < std::min(p.Y, q.Y) || cy >= std::max(p.Y, q.Y)) continue;
                const double at = p.X + (cy - p.Y) * double(q.X - p.X) / double(q.Y - p.Y);
                // Downward edges add one and upward ones subtract one, so a reversed outline flips
                // every sign but not which pixels are non-zero.
                if (at <= cx) w += down ? 1 : -1;
            }
            return w != 0;
        };
        EXPECT_EQ(countPixels(r, winding), 0) << round;
    }
}

TEST(Region, TranslationMovesEveryBand) {
    const Region r = Region::roundRect(0, 0, 12, 9, 6, 4);
    // Translating back must give a region equal to the original, band for band.
    const Region moved = r.translated(-3, 7);
    EXPECT_EQ(moved.area(), r.area());
    EXPECT_EQ(moved.bounds(), r.bounds().Offset(-3, 7));
    EXPECT_EQ(moved.translated(3, -7), r);
}

} // namespace
} // namespace orvel
