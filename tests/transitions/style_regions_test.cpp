// The region builders against the worked figures, their edge cases, and the
// number of random draws each makes.
#include <gtest/gtest.h>

#include "base/random.h"
#include "transitions/frame_extents.h"
#include "transitions/region_builders.h"

namespace orvel {
namespace {

const TRect kFrame{0, 0, 800, 600};

Region Cut(const Region& r) {
    return r.intersected(Region(kFrame));
}

// Five-pixel bands: rows [r, r + 5) for r = first, first + 10, ... of columns [x0, x1).
Region Bands(int first, int x0, int x1, int height = 600) {
    Region r;
    for (int y = first; y < height; y += 10)
        r = r.united(Region::rect(x0, y, x1, y + 5));
    return r;
}

Region Columns(int first, int y0, int y1, int width = 800) {
    Region r;
    for (int x = first; x < width; x += 10)
        r = r.united(Region::rect(x, y0, x + 5, y1));
    return r;
}

TEST(StyleComb, FirstPhaseSnapAndSecondPhase) {
    struct Case {
        const char* what;
        int style, p, step;
        Region expected;
    };
    const Case cases[] = {
        {"even bands from the right", 60, 40, 4, Bands(0, 160, 800)},
        {"lag 89 not yet reached", 60, 40, 10, Bands(0, 160, 800)},
        {"within the lag: full width", 60, 46, 10, Bands(0, 0, 800)},
        {"odd bands arriving", 60, 60, 4, Bands(0, 0, 800).united(Bands(5, 640, 800))},
        {"interleaving comb", 64, 50, 4, Bands(0, 400, 800).united(Bands(5, 0, 400))},
        {"vertical bands from the bottom", 71, 40, 4, Columns(0, 120, 600)},
    };
    for (const Case& c : cases) {
        const Region got = StyleRegion(c.style, ComputeExtents(800, 600, c.p, c.step));
        EXPECT_TRUE(got == Cut(c.expected)) << c.what;
    }
}

TEST(StyleFronts, RoundedRectanglesOfTheWorkedExample) {
    const FrameExtents e = ComputeExtents(800, 600, 40, 4);
    struct Case {
        int style;
        Region expected;
    };
    const Case cases[] = {
        {58, Region::roundRect(-1600, -5, 640, 605, 1600, 1600)},
        {80, Region::roundRect(-1600, -1200, 640, 480, 1600, 1200)},
        {83, Region::roundRect(160, 120, 2400, 1800, 1200, 1200)}, // circular front
        {84, Region::roundRect(80, 60, 720, 540, 576, 432)},
        {85, Region(kFrame).xored(Region::roundRect(-80, -60, 880, 660, 864, 648))},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Cut(RoundFrontRegion(c.style, e)) == Cut(c.expected)) << c.style;
}

TEST(StyleWedges, TrianglesOfTheWorkedExample) {
    const FrameExtents e = ComputeExtents(800, 600, 40, 4);
    EXPECT_TRUE(WedgeRegion(110, e) == Cut(TriangleRegion(0, 0, 640, 0, 0, 480)));
    const Region blades = TriangleRegion(400, 300, 0, 600, 0, 360)
                              .united(TriangleRegion(0, 0, 320, 0, 400, 300))
                              .united(TriangleRegion(480, 600, 400, 300, 800, 600))
                              .united(TriangleRegion(400, 300, 800, 0, 800, 240));
    EXPECT_TRUE(WedgeRegion(116, e) == Cut(blades));

    // Style 117: s = 64, t = 48, one triangle per cell.
    Region cells;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const int x0 = j * 80, y0 = i * 60;
            cells = cells.united(TriangleRegion(x0, y0, x0 + 64, y0, x0, y0 + 48));
        }
    EXPECT_TRUE(WedgeRegion(117, e) == Cut(cells));
}

TEST(StyleWedges, CellsAreCoveredAtTheEndOnPortraitFrames) {
    EXPECT_EQ(WedgeRegion(117, ComputeExtents(600, 800, 100, 4)).area(), 600LL * 800);
}

TEST(StyleRagged, NoJitterOnceTheExtentIsFull) {
    for (int mode = 1; mode <= 4; ++mode) {
        EXPECT_EQ(RaggedRegion(800, 0, 800, 602, mode, 0).area(), 800LL * 602) << mode;
        EXPECT_EQ(RaggedRegion(0, 602, 800, 602, 0, mode).area(), 800LL * 602) << mode;
    }
}

TEST(StyleRagged, JitteredEndsStayWithinASeventhOfTheSide) {
    SetRandSeed(12345);
    const Region r = RaggedRegion(320, 0, 800, 600, 1, 0); // j = 114
    for (int y = 0; y < 600; ++y) {
        const Region::Band* band = r.bandAt(y);
        ASSERT_NE(band, nullptr) << y;
        const auto spans = r.spans(*band);
        EXPECT_GT(spans.front().left, 480 - 114);
        EXPECT_LT(spans.front().left, 480 + 114);
        EXPECT_EQ(spans.back().right, 800);
    }
}

// Each style draws a fixed number of values per frame; the count shows that the
// builders draw as their pieces are listed, no more and no fewer.
TEST(StyleRandomDraws, CountPerFrame) {
    struct Case {
        int style, w, h, p, draws;
    };
    const Case cases[] = {
        {65, 800, 600, 40, 2 * 120}, // two per strip
        {67, 800, 600, 40, 4 * 120}, // four per strip with two ends
        {79, 800, 603, 40, 4 * 160}, // vertical strips of 800 columns
        {109, 800, 600, 40, 4 * 120 + 4 * 160},
        {127, 800, 600, 5, 67 * 50}, // s = 12: one per grid point
        {123, 30, 10, 50, 10},       // n = 1: one per band of two rows
        {58, 800, 600, 40, 0},
    };
    for (const Case& c : cases) {
        SetRandSeed(99);
        StyleRegion(c.style, ComputeExtents(c.w, c.h, c.p, 4));
        const std::uint32_t after = RandSeed();
        SetRandSeed(99);
        for (int i = 0; i < c.draws; ++i)
            Random(7);
        EXPECT_EQ(after, RandSeed()) << c.style;
    }
}

TEST(StyleDissolve, EverySquareAtTheEndAndTheGridPitch) {
    EXPECT_EQ(DissolveRegion(800, 600, 100).area(), 800LL * 600);
    // p = 5 on 800 by 600: pitch 12, squares on multiples of it.
    SetRandSeed(3);
    const Region r = DissolveRegion(800, 600, 5);
    ASSERT_FALSE(r.empty());
    for (const Region::Band& band : r.bands()) {
        EXPECT_EQ(band.top % 12, 0);
        for (const Region::Span& s : r.spans(band))
            EXPECT_EQ(s.left % 12, 0);
    }
}

TEST(StyleSparkle, NarrowFrameFringeIsOneCertainBlock) {
    // W = 30: e = 3, f = 2, n = 1, thr = 1, so the one block ahead is always there.
    EXPECT_TRUE(SparkleRegion(10, 0, 30, 10, 1, 0) == Region::rect(18, 0, 30, 10));
    EXPECT_TRUE(SparkleRegion(10, 0, 30, 10, 2, 0) == Region::rect(0, 0, 12, 10));
}

TEST(StyleSparkle, FringeLiesAheadOfTheEdge) {
    SetRandSeed(5);
    const Region r = SparkleRegion(400, 0, 800, 600, 1, 0); // e = 80, f = 4, n = 20
    EXPECT_TRUE(r.intersected(Region::rect(0, 0, 320, 600)).empty());
    EXPECT_TRUE(Region::rect(392, 0, 800, 600).subtracted(r).empty()); // k = 1 and 2 certain
    EXPECT_FALSE(Region::rect(320, 0, 392, 600).subtracted(r).empty());
}

} // namespace
} // namespace orvel
