// Every rectangle style's frame, pixel for pixel, against copies done one
// pixel at a time by the nearest-pixel rule (the sample whose span holds the
// centre of the destination pixel), so the raster's fast row paths are held
// to it.
#include <gtest/gtest.h>

#include "transitions/frame_extents.h"
#include "transitions/frame_pictures.h"
#include "transitions/rect_styles.h"

namespace orvel {
namespace {

void NaiveCopy(Bitmap& dst, const Bitmap& src, const CopyPiece& piece) {
    const TRect d = piece.D.Normalized();
    TRect s = piece.S;
    s = Intersect(s, src.bounds());
    const long long dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    for (int y = std::max(d.Top, 0); y < std::min<int>(d.Bottom, dst.height()); ++y)
        for (int x = std::max(d.Left, 0); x < std::min<int>(d.Right, dst.width()); ++x) {
            long long i = x - d.Left, j = y - d.Top;
            if (piece.mirrorX) i = dw - 1 - i;
            if (piece.mirrorY) j = dh - 1 - j;
            const int sx = s.Left + int((2 * i + 1) * sw / (2 * dw)),
                      sy = s.Top + int((2 * j + 1) * sh / (2 * dh));
            if (sx >= 0 && sx < src.width() && sy >= 0 && sy < src.height())
                dst.setPixel(x, y, src.pixel(sx, sy));
        }
}

TEST(StyleRectPixels, FramesEqualPixelByPixelCopies) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{96, 40}, Size{37, 61}, Size{64, 64}}) {
        const Bitmap snapshot = test::SnapshotPicture(size.w, size.h),
                     picture = test::IncomingPicture(size.w, size.h);
        test::FrameDrawer frames(snapshot, picture);
        for (int style = kFirstRectStyle; style <= kLastRectStyle; ++style)
            for (int p : {1, 13, 37, 50, 73, 99}) {
                frames.style = style;
                const RectPlan plan = PlanRectStyle(style, ComputeExtents(size.w, size.h, p, 4));
                Bitmap expected = snapshot;
                for (int i = 0; i < plan.count; ++i)
                    NaiveCopy(expected, picture, plan.pieces[i]);
                ASSERT_TRUE(frames.Draw(p) == expected)
                    << size.w << "x" << size.h << " style " << style << " p " << p;
            }
    }
}

// The stretched band ahead of these wipes reads past the picture's edge in the
// last frames; cut to the picture, it leaves nothing of the old picture.
TEST(StyleRectPixels, StretchedBandNearTheEndShowsOnlyThePicture) {
    const Bitmap snapshot = test::SnapshotPicture(192, 108);
    test::FrameDrawer frames(snapshot, test::IncomingPicture(192, 108));
    for (int style : {16, 17, 33, 34}) {
        frames.style = style;
        for (int p : {96, 97, 99}) {
            const Bitmap& frame = frames.Draw(p);
            int old = 0;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    old += test::FromSnapshot(frame.pixel(x, y));
            EXPECT_EQ(old, 0) << "style " << style << " p " << p;
        }
    }
}

} // namespace
} // namespace orvel
