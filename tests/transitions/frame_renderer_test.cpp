// RenderFrame over every style: invariants, style 0, the hooks and what each
// frame reports dirty; and DrawFrame as the component's caller of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/random.h"
#include "transitions/frame_pictures.h"
#include "transitions/orvelscreen.h"
#include "transitions/style_table.h"
#include "ui/control.h"

namespace orvel {
namespace {

using test::FrameDrawer;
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
    const Bitmap& Draw(FrameDrawer& frames, int p, std::uint32_t seed = 7) {
        SetRandSeed(seed);
        return frames.Draw(p);
    }
};

TEST_P(FrameSweep, EndsOnThePictureAndStartsOnTheSnapshot) {
    const int style = GetParam();
    for (const Size size : kSizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        const Bitmap snapshot = SnapshotPicture(size.w, size.h),
                     picture = IncomingPicture(size.w, size.h);
        FrameDrawer frames(snapshot, picture);
        frames.style = style;
        EXPECT_TRUE(Draw(frames, 100) == picture);
        if (style == 0) continue; // without a handler style 0 jumps to the end
        const Bitmap& first = Draw(frames, 0);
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
            FrameDrawer fresh(snapshot, picture), stepped(snapshot, picture);
            for (FrameDrawer* s : {&fresh, &stepped}) {
                s->style = style;
                s->step = step;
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
    FrameDrawer frames(snapshot, picture);
    frames.style = style;
    const Bitmap& frame = Draw(frames, 50);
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
        FrameDrawer onePass(snapshot, picture), overSnapshot(snapshot, picture);
        onePass.style = overSnapshot.style = style;
        overSnapshot.hooks.before = [](Bitmap&, Bitmap&) {};
        // Out of order, so a pixel left over from the frame before shows.
        for (int p : {100, 1, 99, 37, 73, 0})
            EXPECT_TRUE(Draw(onePass, p) == Draw(overSnapshot, p))
                << size.w << "x" << size.h << " p " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(AllStyles, FrameSweep, ::testing::Range(0, kStyleCount));

TEST(FrameStyleZero, WithoutHandlerJumpsToTheEnd) {
    const Bitmap snapshot = SnapshotPicture(20, 10), picture = IncomingPicture(20, 10);
    FrameDrawer frames(snapshot, picture);
    FrameResult r = frames.DrawFrame(4);
    EXPECT_TRUE(*r.frame == picture);
    EXPECT_EQ(r.progress, 100);
    EXPECT_TRUE(r.ended);

    // A reverse transition ends on the snapshot, so stepping stops at once.
    frames.reverse = true;
    r = frames.DrawFrame(96);
    EXPECT_TRUE(*r.frame == snapshot);
    EXPECT_EQ(r.progress, 0);
    EXPECT_TRUE(r.ended);
}

TEST(FrameStyleZero, HandlerDrawsTheFrameUntilTheLast) {
    const Bitmap snapshot = SnapshotPicture(20, 10), picture = IncomingPicture(20, 10);
    FrameDrawer frames(snapshot, picture);
    int calls = 0;
    frames.hooks.custom = [&](Bitmap&, Bitmap& screen) {
        ++calls;
        screen.setPixel(3, 4, rgb(1, 2, 3));
    };
    const FrameResult mid = frames.DrawFrame(50);
    EXPECT_EQ(mid.frame->pixel(3, 4), rgb(1, 2, 3));
    EXPECT_EQ(mid.frame->pixel(0, 0), snapshot.pixel(0, 0)); // left as the handler drew it
    EXPECT_EQ(mid.progress, 50);
    EXPECT_FALSE(mid.ended);
    const FrameResult last = frames.DrawFrame(100);
    EXPECT_TRUE(*last.frame == picture);
    EXPECT_TRUE(last.ended);
    EXPECT_EQ(calls, 2);
}

TEST(FrameHooks, ArriveInOrderWithTheIncomingPictureAndTheFrame) {
    const Bitmap snapshot = SnapshotPicture(20, 10), picture = IncomingPicture(20, 10);
    FrameDrawer frames(snapshot, picture);
    std::vector<std::string> seen;
    const auto record = [&](const char* name) {
        return [&, name](Bitmap& pic, Bitmap& screen) {
            seen.push_back(name);
            EXPECT_EQ(&pic, &frames.Picture());
            EXPECT_EQ(&screen, &frames.Screen());
        };
    };
    frames.hooks.before = [&](Bitmap& p, Bitmap& screen) {
        record("before")(p, screen);
        EXPECT_TRUE(screen == snapshot); // already reset to the snapshot
        screen.setPixel(0, 0, 0);
    };
    frames.hooks.custom = record("custom");
    frames.hooks.after = [&](Bitmap& p, Bitmap& screen) {
        record("after")(p, screen);
        EXPECT_EQ(screen.pixel(0, 0), TColor(0)); // the finished frame
    };
    frames.Draw(30);
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "custom", "after"}));

    seen.clear();
    frames.style = 5; // no custom drawing for other styles
    frames.Draw(40);
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "after"}));
}

// What a frame reports dirty: the pieces of a rectangle style, the whole
// frame for the others and at the end.
TEST(FrameDirty, CoversWhatTheFrameDrew) {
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
        FrameDrawer frames(SnapshotPicture(80, 30), IncomingPicture(80, 30));
        frames.style = c.style;
        Region dirty;
        for (const TRect& r : frames.DrawFrame(c.p).dirty)
            dirty = dirty.united(Region(r).intersected(Region::rect(0, 0, 80, 30)));
        EXPECT_TRUE(dirty == c.expected);
    }
}

// The component's frames: its events see it as sender, its host repaints what
// the frame drew, at once unless a paint is under way.
class ComponentFrames : public ::testing::Test {
  protected:
    ComponentFrames() {
        screen.Picture().setBitmap(IncomingPicture(40, 30));
        screen.SetManual(true);
        screen.StartTransition();
        host.Update();
    }
    HeadlessHost host{40, 30};
    TOrvelscreen screen{&host};
};

TEST_F(ComponentFrames, EventsReceiveTheComponentAndItsBitmaps) {
    int calls = 0;
    screen.OnAfterNewFrame = [&](TCustomOrvelscreen* sender, Bitmap& pic, Bitmap& frame) {
        ++calls;
        EXPECT_EQ(sender, &screen);
        EXPECT_EQ(&pic, screen.IncomingBitmap());
        EXPECT_EQ(&frame, &screen.ScreenBitmap());
    };
    screen.SetStyle(53);
    screen.SetProgress(30);
    EXPECT_EQ(calls, 1);

    screen.SetStyle(0); // without a handler the transition jumps to its end
    screen.SetProgress(40);
    EXPECT_EQ(screen.Progress(), 100);
}

TEST_F(ComponentFrames, RepaintsAtOnceUnlessAPaintIsUnderWay) {
    screen.SetStyle(5);
    const int before = host.Presents();
    screen.SetProgress(50);
    EXPECT_TRUE(host.LastPresented() == Region::rect(0, 0, 20, 30));
    EXPECT_EQ(host.Presents(), before + 1);
    EXPECT_FALSE(host.PaintPending());
}

} // namespace
} // namespace orvel
