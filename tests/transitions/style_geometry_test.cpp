// Extents and the rectangle styles' copies, against the worked figures.
#include <gtest/gtest.h>

#include "transitions/frame_extents.h"
#include "transitions/frame_pictures.h"
#include "transitions/rect_styles.h"

namespace orvel {
namespace {

// The expected X and Y match p percent of each side cut down to a whole pixel (801 by 601 at 37
// gives 296.37 and 222.37, so 296 and 222). N follows the size and step alone: p 0 and p 40 on 800
// by 600 both give 36, while a 1 by 1 frame gives 0.
TEST(StyleExtents, FollowTheLongerSideAndKeepTheAspect) {
    struct Case {
        int w, h, p, step, X, Y, N;
    };
    const Case cases[] = {
        {800, 600, 40, 4, 320, 240, 36}, {800, 600, 40, 10, 320, 240, 89},
        {600, 800, 50, 4, 300, 400, 36}, {801, 601, 37, 4, 296, 222, 36},
        {800, 600, 0, 4, 0, 0, 36},      {800, 600, 100, 100, 800, 600, 889},
        {1, 1, 50, 4, 1, 1, 0},
    };
    for (const Case& c : cases) {
        const FrameExtents e = ComputeExtents(c.w, c.h, c.p, c.step);
        EXPECT_EQ(e.X, c.X) << c.w << "x" << c.h << " p" << c.p;
        EXPECT_EQ(e.Y, c.Y) << c.w << "x" << c.h << " p" << c.p;
        EXPECT_EQ(e.N, c.N) << c.w << "x" << c.h << " step" << c.step;
    }
}

// Each expected piece lists its destination D, then its source S, then the two mirror flags, which
// are false where left out. Style 9 stretches the 320 source columns starting at 240 over 1760
// destination columns.
TEST(StyleRectPlans, WorkedExampleAt800x600Progress40) {
    const FrameExtents e = ComputeExtents(800, 600, 40, 4);
    struct Case {
        int style;
        std::vector<CopyPiece> pieces;
    };
    const Case cases[] = {
        {9, {{{-480, 0, 1280, 600}, {240, 0, 560, 600}}}},
        {14,
         {{{320, 0, 400, 600}, {400, 0, 480, 600}, true, false},
          {{0, 0, 320, 600}, {0, 0, 320, 600}}}},
        {57,
         {{{-240, 0, 161, 301}, {0, 0, 401, 301}},
          {{399, -180, 800, 121}, {399, 0, 800, 301}},
          {{640, 299, 1040, 600}, {401, 299, 800, 600}},
          {{0, 480, 401, 780}, {0, 301, 401, 600}}}},
    };
    for (const Case& c : cases) {
        const RectPlan plan = PlanRectStyle(c.style, e);
        // Asserted rather than expected, so a plan with more pieces than listed stops the case
        // before the loop reads past the expected list.
        ASSERT_EQ(plan.count, int(c.pieces.size())) << c.style;
        for (int i = 0; i < plan.count; ++i) {
            EXPECT_EQ(plan.pieces[i].D, c.pieces[i].D) << c.style << " piece " << i;
            EXPECT_EQ(plan.pieces[i].S, c.pieces[i].S) << c.style << " piece " << i;
            EXPECT_EQ(plan.pieces[i].mirrorX, c.pieces[i].mirrorX) << c.style << " piece " << i;
        }
    }
}

// The page-turn band: it grows with the wipe, holds a tenth of the side, and
// shrinks to nothing at the end; the style from the other side mirrors it.
TEST(StyleRectPlans, MirroredBandWidths) {
    struct Case {
        int p, band;
    };
    // The widths match half the distance covered until they reach 80, a tenth of 800, and then
    // half the distance left. At p 19, X is 152 and the band is 76; at p 81, X is 648 and (800 -
    // 648) / 2 gives 76.
    const Case cases[] = {{0, 0},   {10, 40}, {19, 76}, {20, 80}, {50, 80},
                          {80, 80}, {81, 76}, {99, 4},  {100, 0}};
    for (const Case& c : cases) {
        const FrameExtents e = ComputeExtents(800, 600, c.p, 4);
        const CopyPiece left = PlanRectStyle(14, e).pieces[0],
                        right = PlanRectStyle(15, e).pieces[0];
        EXPECT_EQ(left.D, (TRect{e.X, 0, e.X + c.band, 600})) << c.p;
        EXPECT_EQ(right.D, (TRect{800 - e.X - c.band, 0, 800 - e.X, 600})) << c.p;
        // Style 31 on a portrait frame gets the same band because its longer side is also 800, but
        // its flip is vertical.
        const CopyPiece top = PlanRectStyle(31, ComputeExtents(600, 800, c.p, 4)).pieces[0];
        EXPECT_EQ(top.D.Height(), c.band) << c.p;
        EXPECT_TRUE(top.mirrorY);
    }
}

// The mirrored band shows the columns just ahead of it flipped, and covers
// exactly its own rectangle.
TEST(StyleRectPlans, MirroredBandIsDrawnFlippedInsideItsRectangle) {
    test::FrameDrawer frames(test::SnapshotPicture(800, 20), test::IncomingPicture(800, 20));
    frames.style = 14;
    const Bitmap& frame = frames.Draw(40);
    // At p 40, X is 320, so columns 320 to 399 show source columns 479 down to 400, which is style
    // 14's S reversed.
    for (int x = 320; x < 400; ++x)
        EXPECT_EQ(test::SourceOf(frame.pixel(x, 7)).X, 799 - x) << x;
    EXPECT_EQ(test::SourceOf(frame.pixel(319, 7)).X, 319);
    EXPECT_TRUE(test::FromSnapshot(frame.pixel(400, 7)));
}

} // namespace
} // namespace orvel
