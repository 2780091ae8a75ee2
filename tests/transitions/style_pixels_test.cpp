// The cross-fade and the swing-ins: the fast paths give the bytes of the
// written formulas, and the worked figures hold.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/processor_units.h"
#include "transitions/blend_kernel.h"
#include "transitions/frame_pictures.h"
#include "transitions/pixel_styles.h"
#include "transitions/rotate_kernel.h"

namespace orvel {
namespace {

// Every unit the processor has, narrowest first.
std::vector<ProcessorUnit> BlendUnits() {
    return test::RunnableUnits(kBlendUnits);
}

TEST(StyleCrossFade, FastBytesEqualTheFormulaForEveryPair) {
    // Every (background, picture) byte pair, at an odd length so the vector
    // paths leave a tail; written over the background and beside it.
    std::vector<std::uint8_t> background(65536 + 7), picture(background.size());
    for (std::size_t i = 0; i < background.size(); ++i) {
        background[i] = std::uint8_t(i >> 8);
        picture[i] = std::uint8_t(i);
    }
    const std::size_t n = background.size();
    for (int p = 0; p <= 100; ++p) {
        std::vector<std::uint8_t> direct(n);
        BlendBytesDirect(direct.data(), background.data(), picture.data(), n, p);
        for (const ProcessorUnit unit : BlendUnits()) {
            std::vector<std::uint8_t> beside(n, 0x5a), over = background;
            BlendBytes(beside.data(), background.data(), picture.data(), n, p, unit);
            BlendBytes(over.data(), over.data(), picture.data(), n, p, unit);
            ASSERT_EQ(beside, direct) << "p " << p << " unit " << int(unit);
            ASSERT_EQ(over, direct) << "p " << p << " unit " << int(unit);
        }
    }
}

// Lengths short of one vector and just past whole vectors: the ends of the
// wide paths must neither drop a byte nor write one past the end.
TEST(StyleCrossFade, EveryLengthUpToTwoWideVectors) {
    std::vector<std::uint8_t> background(130), picture(130);
    for (std::size_t i = 0; i < background.size(); ++i) {
        background[i] = std::uint8_t(37 * i + 11);
        picture[i] = std::uint8_t(255 - 53 * i);
    }
    for (const ProcessorUnit unit : BlendUnits())
        for (std::size_t n = 0; n <= 129; ++n)
            for (int p : {1, 37, 50, 99}) {
                std::vector<std::uint8_t> direct(130, 0xee), fast(130, 0xee);
                BlendBytesDirect(direct.data(), background.data(), picture.data(), n, p);
                BlendBytes(fast.data(), background.data(), picture.data(), n, p, unit);
                ASSERT_EQ(fast, direct) << "n " << n << " p " << p << " unit " << int(unit);
            }
}

// A picture smaller than the frame fades in over its own area; the rest of
// the frame shows the background.
TEST(StyleCrossFade, PictureSmallerThanTheFrame) {
    const Bitmap background = test::SnapshotPicture(9, 7), picture = test::IncomingPicture(5, 4);
    Bitmap frame(9, 7, rgb(1, 2, 3));
    BlendBitmaps(frame, background, picture, 30);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            TColor want = background.pixel(x, y);
            if (x < 5 && y < 4) {
                const TColor c = background.pixel(x, y), n = picture.pixel(x, y);
                std::uint8_t in[3] = {blueOf(c), greenOf(c), redOf(c)},
                             over[3] = {blueOf(n), greenOf(n), redOf(n)}, out[3];
                BlendBytesDirect(out, in, over, 3, 30);
                want = rgb(out[2], out[1], out[0]);
            }
            EXPECT_EQ(frame.pixel(x, y), want) << x << "," << y;
        }
}

TEST(StyleCrossFade, HalfWayBetweenWhitesIsOneStepDarker) {
    test::FrameDrawer frames(Bitmap(5, 3, rgb(255, 255, 255)), Bitmap(5, 3, rgb(255, 255, 255)));
    frames.style = 118;
    EXPECT_TRUE(frames.Draw(50) == Bitmap(5, 3, rgb(254, 254, 254)));
    EXPECT_TRUE(frames.Draw(100) == Bitmap(5, 3, rgb(255, 255, 255)));
}

TEST(StyleSwing, WorkedFiguresAboutTheTopLeftCorner) {
    struct Case {
        int p, x, y;
        TPoint source;
    };
    const Case cases[] = {
        {50, 140, 0, {98, 99}}, {50, 300, 200, {70, 354}}, {90, 400, 300, {348, 359}}};
    test::FrameDrawer frames(test::SnapshotPicture(800, 600), test::IncomingPicture(800, 600));
    frames.style = 119;
    for (const Case& c : cases) {
        const Bitmap& frame = frames.Draw(c.p);
        EXPECT_EQ(test::SourceOf(frame.pixel(c.x, c.y)), c.source) << "p " << c.p;
    }
}

TEST(StyleSwing, NothingOfThePictureAtTheStart) {
    const Bitmap snapshot = test::SnapshotPicture(61, 40);
    for (int style = 119; style <= 122; ++style) {
        test::FrameDrawer frames(snapshot, test::IncomingPicture(61, 40));
        frames.style = style;
        EXPECT_TRUE(frames.Draw(0) == snapshot) << style;
    }
}

std::vector<ProcessorUnit> RotateUnits() {
    return test::RunnableUnits(kRotateUnits);
}

RotateTarget TargetOf(Bitmap& screen, const Bitmap& picture) {
    return {screen.data(),    screen.stride(), picture.data(),
            picture.stride(), screen.width(),  screen.height()};
}

// The row-clipped walk draws exactly what the formula draws over the snapshot,
// pixel for pixel, on every unit and with the snapshot both in the frame and
// beside it: for widths with and without row padding (the picture's last pixel
// has no byte after it at widths of a multiple of four), runs shorter than
// one vector, frames wide enough to be drawn in strips, pivots in and outside the frame, and angles
// at both ends of the quarter turn, tiny ones, ones where sources land on halves, and ones outside
// it that take the direct path.
TEST(StyleSwing, FastPathEqualsTheDirectFormula) {
    struct Size {
        int w, h;
    };
    std::vector<double> angles = {0.0,
                                  std::numbers::pi / 2,
                                  1e-300,
                                  1e-12,
                                  1e-6,
                                  std::numbers::pi / 4,
                                  std::nextafter(std::numbers::pi / 2, 0.0),
                                  -0.25,
                                  2.0};
    for (int p = 0; p <= 100; p += 3)
        angles.push_back(SwingAngle(p));
    for (const Size size : {Size{64, 48}, Size{37, 91}, Size{1, 1}, Size{200, 3}, Size{1, 17},
                            Size{17, 1}, Size{33, 5}, Size{2049, 2}, Size{4133, 3}}) {
        const Bitmap picture = test::IncomingPicture(size.w, size.h);
        const Bitmap snapshot = test::SnapshotPicture(size.w, size.h);
        const TPoint pivots[] = {{-1, -1},
                                 {-1, size.h},
                                 {size.w, -1},
                                 {size.w, size.h},
                                 {size.w / 2, size.h / 2},
                                 {0, 0},
                                 {size.w - 1, size.h - 1},
                                 {-3 * size.w, 2 * size.h}};
        for (const TPoint pivot : pivots)
            for (const double theta : angles) {
                Bitmap direct = snapshot;
                RotateDirect(TargetOf(direct, picture), pivot.X, pivot.Y, theta);
                for (const ProcessorUnit unit : RotateUnits()) {
                    Bitmap over = snapshot, beside(size.w, size.h, rgb(1, 2, 3));
                    Rotate(TargetOf(over, picture), over.data(), over.stride(), pivot.X, pivot.Y,
                           theta, unit);
                    Rotate(TargetOf(beside, picture), snapshot.data(), snapshot.stride(), pivot.X,
                           pivot.Y, theta, unit);
                    const auto where = [&] {
                        return testing::Message()
                               << size.w << "x" << size.h << " pivot " << pivot.X << "," << pivot.Y
                               << " theta " << theta << " unit " << int(unit);
                    };
                    ASSERT_TRUE(over == direct) << where();
                    ASSERT_TRUE(beside == direct) << where();
                }
            }
    }
}

} // namespace
} // namespace orvel
