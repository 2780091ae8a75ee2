// DrawFrame as the animation driver calls it: invariants over every style,
// style 0, the frame events and what each frame invalidates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/control.h"
#include "platform/random.h"
#include "transitions/frame_pictures.h"
#include "transitions/frame_stage.h"
#include "transitions/style_table.h"

namespace orvel {
namespace {

using test::FromSnapshot;
using test::IncomingPicture;
using test::SnapshotPicture;

struct Size {
    int w, h;
};
// Landscape, odd and portrait sizes, and the degenerate ones of one pixel.
const Size kSizes[] = {{40, 30}, {31, 47}, {53, 20}, {1, 9}, {9, 1}, {1, 1}, {2, 2}};

// Styles whose first frame already shows the new picture in one-pixel edge
// pieces.
bool HasEdgePiecesAtStart(int style) {
    for (int s : {12, 13, 29, 30, 55, 56, 57})
        if (s == style) return true;
    return false;
}

class FrameSweep : public ::testing::TestWithParam<int> {
  protected:
    const Bitmap& Draw(TFrameStage& stage, int p, std::uint32_t seed = 7) {
        SetRandSeed(seed);
        return stage.DrawAt(p);
    }
};

TEST_P(FrameSweep, EndsOnThePictureAndStartsOnTheSnapshot) {
    const int style = GetParam();
    for (const Size size : kSizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        const Bitmap snapshot = SnapshotPicture(size.w, size.h),
                     picture = IncomingPicture(size.w, size.h);
        TFrameStage stage;
        stage.SetStyle(TShowStyle(style));
        stage.Stage(snapshot, picture);
        EXPECT_TRUE(Draw(stage, 100) == picture);
        if (style == 0) continue; // without a handler style 0 jumps to the end
        const Bitmap& first = Draw(stage, 0);
        for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x) {
                if (first.pixel(x, y) == snapshot.pixel(x, y)) continue;
                const bool edge = x == 0 || y == 0 || x == size.w - 1 || y == size.h - 1;
                EXPECT_TRUE(HasEdgePiecesAtStart(style) && edge) << "pixel " << x << "," << y;
            }
    }
}

TEST_P(FrameSweep, FrameDependsOnlyOnProgress) {
    const int style = GetParam();
    for (const Size size : {Size{40, 30}, Size{31, 47}}) {
        const Bitmap snapshot = SnapshotPicture(size.w, size.h),
                     picture = IncomingPicture(size.w, size.h);
        for (int step : {1, 4, 10}) {
            TFrameStage fresh, stepped;
            for (TFrameStage* s : {&fresh, &stepped}) {
                s->SetStyle(TShowStyle(style));
                s->SetStep(step);
                s->Stage(snapshot, picture);
            }
            const Bitmap direct = Draw(fresh, 40);
            Draw(stepped, 80);
            Draw(stepped, 95);
            EXPECT_TRUE(Draw(stepped, 40) == direct) << "step " << step;
        }
    }
}

TEST_P(FrameSweep, MidwayIsNeitherPicture) {
    const int style = GetParam();
    if (style == 0) return;
    const Bitmap snapshot = SnapshotPicture(80, 60), picture = IncomingPicture(80, 60);
    TFrameStage stage;
    stage.SetStyle(TShowStyle(style));
    stage.Stage(snapshot, picture);
    const Bitmap& frame = Draw(stage, 50);
    EXPECT_FALSE(frame == snapshot);
    EXPECT_FALSE(frame == picture);
}

// Without a handler between the snapshot copy and the drawing, a style writes
// the frame in one pass; it must give the bytes of drawing over the snapshot.
TEST_P(FrameSweep, OnePassEqualsDrawingOverTheSnapshot) {
    const int style = GetParam();
    for (const Size size : {Size{40, 30}, Size{31, 47}, Size{1, 9}}) {
        const Bitmap snapshot = SnapshotPicture(size.w, size.h),
                     picture = IncomingPicture(size.w, size.h);
        TFrameStage onePass, overSnapshot;
        for (TFrameStage* s : {&onePass, &overSnapshot}) {
            s->SetStyle(TShowStyle(style));
            s->Stage(snapshot, picture);
        }
        overSnapshot.OnBeforeNewFrame = [](TCustomOrvelscreen*, Bitmap&, Bitmap&) {};
        // Out of order, so a pixel left over from the frame before shows.
        for (int p : {100, 1, 99, 37, 73, 0})
            EXPECT_TRUE(Draw(onePass, p) == Draw(overSnapshot, p))
                << size.w << "x" << size.h << " p " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(AllStyles, FrameSweep, ::testing::Range(0, kStyleCount));

TEST(FrameStyleZero, WithoutHandlerJumpsToTheEnd) {
    const Bitmap snapshot = SnapshotPicture(20, 10), picture = IncomingPicture(20, 10);
    TFrameStage stage;
    stage.SetStyle(0);
    stage.Stage(snapshot, picture);
    EXPECT_TRUE(stage.DrawAt(4) == picture);
    EXPECT_EQ(stage.Progress(), 100);

    // A reverse transition ends on the snapshot, so stepping stops at once.
    stage.SetReverse(true);
    EXPECT_TRUE(stage.DrawAt(96) == snapshot);
    EXPECT_EQ(stage.Progress(), 0);
}

TEST(FrameStyleZero, HandlerDrawsTheFrameUntilTheLast) {
    const Bitmap snapshot = SnapshotPicture(20, 10), picture = IncomingPicture(20, 10);
    TFrameStage stage;
    stage.SetStyle(0);
    stage.Stage(snapshot, picture);
    int calls = 0;
    stage.OnCustomDraw = [&](TCustomOrvelscreen*, Bitmap&, Bitmap& screen) {
        ++calls;
        screen.setPixel(3, 4, rgb(1, 2, 3));
    };
    const Bitmap& mid = stage.DrawAt(50);
    EXPECT_EQ(mid.pixel(3, 4), rgb(1, 2, 3));
    EXPECT_EQ(mid.pixel(0, 0), snapshot.pixel(0, 0)); // left as the handler drew it
    EXPECT_EQ(stage.Progress(), 50);
    EXPECT_TRUE(stage.DrawAt(100) == picture);
    EXPECT_EQ(calls, 2);
}

TEST(FrameEvents, ArriveInOrderWithTheIncomingPictureAndTheFrame) {
    const Bitmap snapshot = SnapshotPicture(20, 10), picture = IncomingPicture(20, 10);
    TFrameStage stage;
    stage.SetStyle(0);
    stage.Stage(snapshot, picture);
    std::vector<std::string> seen;
    const auto record = [&](const char* name) {
        return [&, name](TCustomOrvelscreen* sender, Bitmap& pic, Bitmap& screen) {
            seen.push_back(name);
            EXPECT_EQ(sender, &stage);
            EXPECT_EQ(&pic, stage.IncomingBitmap());
            EXPECT_EQ(&screen, &stage.ScreenBitmap());
        };
    };
    stage.OnBeforeNewFrame = [&](TCustomOrvelscreen* s, Bitmap& p, Bitmap& screen) {
        record("before")(s, p, screen);
        EXPECT_TRUE(screen == snapshot); // already reset to the snapshot
        screen.setPixel(0, 0, 0);
    };
    stage.OnCustomDraw = record("custom");
    stage.OnAfterNewFrame = [&](TCustomOrvelscreen* s, Bitmap& p, Bitmap& screen) {
        record("after")(s, p, screen);
        EXPECT_EQ(screen.pixel(0, 0), TColor(0)); // the finished frame
    };
    stage.DrawAt(30);
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "custom", "after"}));

    seen.clear();
    stage.SetStyle(5); // no custom drawing for other styles
    stage.DrawAt(40);
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "after"}));
}

// What a frame asks the host to repaint: the pieces of a rectangle style, the
// whole frame for the others and at the end.
TEST(FrameInvalidation, CoversWhatTheFrameDrew) {
    struct Case {
        int style, p;
        Region expected;
    };
    const Case cases[] = {
        {5, 40, Region::rect(0, 0, 32, 30)},
        {6, 40, Region::rect(48, 0, 80, 30)},
        {12, 40, Region::rect(0, 0, 17, 30).united(Region::rect(63, 0, 80, 30))},
        {1, 100, Region::rect(0, 0, 80, 30)},
        {54, 100, Region::rect(0, 0, 80, 30)},
        {60, 40, Region::rect(0, 0, 80, 30)},
        {118, 40, Region::rect(0, 0, 80, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HeadlessHost host(80, 30);
        TFrameStage stage(&host);
        stage.SetStyle(TShowStyle(c.style));
        stage.Stage(SnapshotPicture(80, 30), IncomingPicture(80, 30));
        host.Update();
        stage.HoldRepaint(true);
        stage.DrawAt(c.p);
        EXPECT_TRUE(host.InvalidRegion() == c.expected);
    }
}

TEST(FrameInvalidation, RepaintsAtOnceUnlessAPaintIsUnderWay) {
    HeadlessHost host(40, 30);
    TFrameStage stage(&host);
    stage.SetStyle(53);
    stage.Stage(SnapshotPicture(40, 30), IncomingPicture(40, 30));
    host.Update();
    const int before = host.Presents();
    stage.DrawAt(50);
    EXPECT_EQ(host.Presents(), before + 1);
    EXPECT_FALSE(host.PaintPending());

    stage.HoldRepaint(true);
    stage.DrawAt(60);
    EXPECT_EQ(host.Presents(), before + 1);
    EXPECT_TRUE(host.PaintPending());
}

} // namespace
} // namespace orvel
