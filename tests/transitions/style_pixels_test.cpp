// The cross-fade and the swing-ins: the fast paths give the bytes of the
// written formulas, and the worked figures hold.
#include <gtest/gtest.h>

#include <vector>

#include "transitions/blend_kernel.h"
#include "transitions/frame_pictures.h"
#include "transitions/frame_stage.h"
#include "transitions/pixel_styles.h"
#include "transitions/rotate_kernel.h"

namespace orvel {
namespace {

TEST(StyleCrossFade, FastBytesEqualTheFormulaForEveryPair) {
    // Every (screen, picture) byte pair, at an odd length so the vector paths
    // leave a tail for the scalar one.
    std::vector<std::uint8_t> screen(65536 + 7), picture(screen.size());
    for (std::size_t i = 0; i < screen.size(); ++i) {
        screen[i] = std::uint8_t(i >> 8);
        picture[i] = std::uint8_t(i);
    }
    for (int p = 0; p <= 100; ++p) {
        std::vector<std::uint8_t> fast = screen, direct = screen;
        BlendBytes(fast.data(), picture.data(), fast.size(), p);
        BlendBytesDirect(direct.data(), picture.data(), direct.size(), p);
        ASSERT_EQ(fast, direct) << "p " << p;
    }
}

TEST(StyleCrossFade, HalfWayBetweenWhitesIsOneStepDarker) {
    TFrameStage stage;
    stage.SetStyle(118);
    stage.Stage(Bitmap(5, 3, rgb(255, 255, 255)), Bitmap(5, 3, rgb(255, 255, 255)));
    EXPECT_TRUE(stage.DrawAt(50) == Bitmap(5, 3, rgb(254, 254, 254)));
    EXPECT_TRUE(stage.DrawAt(100) == Bitmap(5, 3, rgb(255, 255, 255)));
}

TEST(StyleSwing, WorkedFiguresAboutTheTopLeftCorner) {
    struct Case {
        int p, x, y;
        TPoint source;
    };
    const Case cases[] = {
        {50, 140, 0, {98, 99}}, {50, 300, 200, {70, 354}}, {90, 400, 300, {348, 359}}};
    TFrameStage stage;
    stage.SetStyle(119);
    stage.Stage(test::SnapshotPicture(800, 600), test::IncomingPicture(800, 600));
    for (const Case& c : cases) {
        const Bitmap& frame = stage.DrawAt(c.p);
        EXPECT_EQ(test::SourceOf(frame.pixel(c.x, c.y)), c.source) << "p " << c.p;
    }
}

TEST(StyleSwing, NothingOfThePictureAtTheStart) {
    const Bitmap snapshot = test::SnapshotPicture(61, 40);
    for (int style = 119; style <= 122; ++style) {
        TFrameStage stage;
        stage.SetStyle(TShowStyle(style));
        stage.Stage(snapshot, test::IncomingPicture(61, 40));
        EXPECT_TRUE(stage.DrawAt(0) == snapshot) << style;
    }
}

// The row-clipped walk with its branch-free rounding draws exactly what the
// formula draws, pixel for pixel, for every pivot and many angles, including
// the ones where sources land on halves.
TEST(StyleSwing, FastPathEqualsTheDirectFormula) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{64, 48}, Size{37, 91}, Size{1, 1}, Size{200, 3}}) {
        const Bitmap picture = test::IncomingPicture(size.w, size.h);
        const Bitmap snapshot = test::SnapshotPicture(size.w, size.h);
        const TPoint pivots[] = {
            {-1, -1}, {-1, size.h}, {size.w, -1}, {size.w, size.h}, {size.w / 2, size.h / 2}};
        for (const TPoint pivot : pivots)
            for (int p = 0; p <= 100; p += 3) {
                Bitmap fast = snapshot, direct = snapshot;
                const double theta = SwingAngle(p);
                Rotate(
                    {fast.data(), fast.stride(), picture.data(), picture.stride(), size.w, size.h},
                    pivot.X, pivot.Y, theta);
                RotateDirect({direct.data(), direct.stride(), picture.data(), picture.stride(),
                              size.w, size.h},
                             pivot.X, pivot.Y, theta);
                ASSERT_TRUE(fast == direct) << size.w << "x" << size.h << " pivot " << pivot.X
                                            << "," << pivot.Y << " p " << p;
            }
    }
}

} // namespace
} // namespace orvel
