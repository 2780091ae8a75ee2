/*
 * Tests of TOrvelscreen as a control, without running a transition: its initial values, Step
 * clamping, FitRect, how a frame is placed, stretched and centred, how invalidated frame pixels
 * map to the parent, how paint composes the background modes under the frame, and which property
 * writes queue a repaint. The Screen subclass installs a frame directly and sets the busy and
 * painting flags, which otherwise only transitions change. Each test reads pixels back from a
 * HeadlessHost surface. host.Update runs pending paints, so tests flush before a write and then
 * check PaintPending to see only that write's effect.
 */
#include "transitions/orvelscreen.h"

#include "gfx/raster.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvel {
namespace {

// Reaches the frame and the state flags that only transitions change.
class Screen : public TOrvelscreen {
  public:
    using TOrvelscreen::TOrvelscreen;
    // Returned by reference; the ClearImage test also takes this bitmap with std::lock_guard to
    // hold the frame lock from another thread.
    Bitmap& frame() { return *FScreenBitmap; }
    // Recomputing the picture rectangle after the swap lets PictureRect and DisplayRect reflect
    // the new frame's size at once.
    void showFrame(Bitmap b) {
        *FScreenBitmap = std::move(b);
        UpdatePictureRect();
    }
    void setBusy(bool b) { FBusy = b; }
    void setPainting(bool p) { FPainting = p; }
};

// The host colour differs from the control's, so a pixel outside the control can be told from the
// control's own fill.
const TColor kHostColour = rgb(0, 0, 0), kColour = rgb(10, 20, 30);

TPicture pictureOf(Bitmap b) {
    TPicture p;
    p.setBitmap(std::move(b));
    return p;
}

// A 300 x 200 host with AutoSize off, so SetBounds and assigned pictures do not resize the
// control; the constructor's Update flushes the first paint.
struct OrvelscreenDisplay : ::testing::Test {
    HeadlessHost host{300, 200, kHostColour};
    Screen screen{&host};
    OrvelscreenDisplay() {
        screen.SetAutoSize(false);
        screen.SetColor(kColour);
        host.Update();
    }
    // Paints the control now, whatever is invalid.
    void paint() {
        screen.Invalidate();
        host.Update();
    }
    TColor at(int x, int y) const { return host.Surface().pixel(x, y); }
};

TEST(OrvelscreenCreate, NewComponentHasItsInitialValues) {
    HeadlessHost host(400, 300, rgb(1, 2, 3));
    TOrvelscreen s(&host);
    // The constructor sets these two in place of the stored defaults, so a default-constructed
    // control starts on style 101 with delay 30.
    EXPECT_EQ(s.Style(), 101); // not the stored default 51
    EXPECT_EQ(s.Delay(), 30);  // not the stored default 40
    EXPECT_EQ(s.Step(), 4);
    EXPECT_EQ(s.Progress(), 0);
    EXPECT_EQ(s.BgMode(), TBackgroundMode::bmTiled);
    EXPECT_TRUE(s.AutoSize());
    EXPECT_TRUE(s.Threaded());
    EXPECT_EQ(s.ThreadPriority(), TThreadPriority::tpNormal);
    EXPECT_FALSE(s.Center() || s.Stretch() || s.StretchFine() || s.Manual() || s.Reverse() ||
                 s.Busy() || s.Painting() || s.Stopping());
    EXPECT_FALSE(s.Picture().hasGraphic());
    EXPECT_FALSE(s.BgPicture().hasGraphic());
    EXPECT_TRUE(s.ScreenBitmap().empty());
    EXPECT_TRUE(s.PaintBuffer().empty());
    EXPECT_EQ(s.SnapshotBitmap(), nullptr);
    EXPECT_EQ(s.IncomingBitmap(), nullptr);
    EXPECT_EQ(s.LastPicture(), nullptr);
    EXPECT_EQ(s.PictureRect(), TRect{});
    EXPECT_EQ(s.PictureArea(), TRect{});
    EXPECT_TRUE(s.ComposeOnLoad);
    EXPECT_FALSE(s.FitPicture || s.EnlargePicture || s.PreviewMode || s.RandomPlacement);
    EXPECT_EQ(s.CaptionFont, TFont{});
    EXPECT_EQ(s.CaptionPosition, TCaptionPosition::None);
    // A new control is 100 x 100 and takes its colour from the host it was created on, here rgb(1,
    // 2, 3).
    EXPECT_EQ(s.BoundsRect(), (TRect{0, 0, 100, 100}));
    EXPECT_EQ(s.Color(), rgb(1, 2, 3)); // from the parent
    EXPECT_TRUE(s.Opaque());
}

TEST(OrvelscreenProperties, StepIsKeptWithin1To100) {
    // Each pair is written, then read: 0 and -3 become 1 and 250 becomes 100; values in range are
    // kept.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {57, 57}, {100, 100}, {250, 100}, {-3, 1}};
    Screen s(nullptr);
    for (auto [written, read] : cases) {
        s.SetStep(written);
        EXPECT_EQ(s.Step(), read) << written;
    }
}

// The source is scaled to the largest size that fits the target, then centred: 400 x 300 into 1000
// x 1000 scales by 2.5 to 1000 x 750, offset (1000 - 750) / 2 = 125 down; 100 x 100 into a 300 x
// 200 target at (10, 20) becomes 200 x 200, offset 50 across, so it lands at 60.
TEST(OrvelscreenGeometry, FitRectKeepsTheAspectAndCentres) {
    struct Case {
        TRect s, t, fitted;
    };
    const Case cases[] = {
        {{0, 0, 400, 300}, {0, 0, 1000, 1000}, {0, 125, 1000, 875}},
        {{0, 0, 300, 400}, {0, 0, 1000, 1000}, {125, 0, 875, 1000}},
        {{0, 0, 100, 100}, {10, 20, 310, 220}, {60, 20, 260, 220}},
        {{0, 0, 3, 2}, {0, 0, 3, 2}, {0, 0, 3, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCustomOrvelscreen::FitRect(c.s, c.t), c.fitted);
}

TEST_F(OrvelscreenDisplay, CentredFrameLargerThanTheClientIsCroppedEvenly) {
    screen.SetCenter(true);
    screen.SetBounds(0, 0, 100, 100);
    // An odd width checks rounding: the extra column goes to the right edge, 201, and the top is
    // (100 - 200) / 2 = -50.
    screen.showFrame(Bitmap(301, 200));
    EXPECT_EQ(screen.PictureRect(), (TRect{-100, -50, 201, 150})); // (100 - 301) div 2 = -100
    screen.SetCenter(false);
    // With Center off and no picture, the frame sits at the control's origin at its own size.
    screen.SetPicture(nullptr);
    screen.UpdatePictureRect();
    EXPECT_EQ(screen.PictureRect(), (TRect{0, 0, 301, 200}));
}

TEST_F(OrvelscreenDisplay, DisplayRectFollowsStretchAndStretchFine) {
    screen.SetBounds(0, 0, 250, 100);
    screen.showFrame(Bitmap(40, 30));
    EXPECT_EQ(screen.DisplayRect(), (TRect{0, 0, 40, 30}));
    screen.SetStretch(true);
    EXPECT_EQ(screen.DisplayRect(), (TRect{0, 0, 250, 100}));
    // Fine stretching keeps the frame's aspect: 40 x 30 scaled to height 100 is 133 wide, centred
    // at (250 - 133) / 2 = 58.
    screen.SetStretchFine(true);
    EXPECT_EQ(screen.DisplayRect(), (TRect{58, 0, 191, 100})); // 133 x 100 centred
}

TEST_F(OrvelscreenDisplay, InvalidationMapsFramePixelsToTheParent) {
    screen.SetBounds(20, 10, 100, 100);
    screen.showFrame(Bitmap(50, 50));
    host.Update();
    screen.InvalidatePictureRect({10, 10, 70, 20}); // clamped to the frame's 50 columns
    // The frame is at the control's origin and the control at (20, 10): columns 10 to 50 and rows
    // 10 to 20 become 30 to 70 and 20 to 30.
    EXPECT_EQ(host.InvalidRegion().bounds(), (TRect{30, 20, 70, 30}));
    host.Update();

    screen.SetCenter(true);
    screen.UpdatePictureRect(); // frame at (25, 25) in the control
    host.Update();
    screen.InvalidatePictureRect({0, 0, 10, 10});
    // Frame pixels 0 to 10 map to 25 to 35 in the control, plus the control's (20, 10) offset.
    EXPECT_EQ(host.InvalidRegion().bounds(), (TRect{45, 35, 55, 45}));
    host.Update();

    screen.SetStretch(true); // 50 x 50 over 100 x 100: doubled
    host.Update();
    screen.InvalidatePictureRect({5, 0, 10, 25});
    // Doubled, columns 5 to 10 become 10 to 20 and rows 0 to 25 become 0 to 50, then offset by
    // (20, 10).
    EXPECT_EQ(host.InvalidRegion().bounds(), (TRect{30, 10, 40, 60}));
}

TEST_F(OrvelscreenDisplay, TiledBackgroundRepeatsFromTheTopLeftAndClipsTheLastTiles) {
    screen.SetBounds(0, 0, 100, 100);
    const TPicture bg = pictureOf(test::gradient(30, 30));
    screen.SetBgPicture(&bg);
    paint();
    const Bitmap tile = test::gradient(30, 30);
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 100; x += 3)
            ASSERT_EQ(at(x, y), tile.pixel(x % 30, y % 30)) << x << "," << y;
    // The last tile is cut: 99 % 30 = 9, so the bottom-right pixel is tile pixel (9, 9).
    EXPECT_EQ(at(99, 99), tile.pixel(9, 9));
}

// Paint must give what filling, drawing the background and then the frame
// would give, whatever it skips under the frame.
TEST_F(OrvelscreenDisplay, PaintComposesBackgroundModesUnderTheFrame) {
    struct Case {
        TBackgroundMode mode;
        bool stretch, fine, center;
        int bgW, bgH;
    };
    const Case cases[] = {
        {TBackgroundMode::bmNone, false, false, false, 30, 30},
        {TBackgroundMode::bmTiled, false, false, true, 7, 5},
        {TBackgroundMode::bmStretched, false, false, false, 33, 17},
        {TBackgroundMode::bmCentered, true, true, false, 60, 20},
        {TBackgroundMode::bmCentered, false, false, true, 400, 300},
        {TBackgroundMode::bmTiled, true, false, false, 9, 9},
    };
    const Bitmap bg = test::gradient(400, 300);
    // One odd corner pixel makes a frame drawn flipped or shifted differ from the expected bitmap.
    Bitmap frame(70, 40, rgb(200, 100, 50));
    frame.setPixel(0, 0, rgb(1, 1, 1));
    for (const Case& c : cases) {
        HeadlessHost host(160, 120, kHostColour);
        Screen s(&host);
        s.SetAutoSize(false);
        s.SetBounds(5, 5, 150, 110);
        s.SetColor(kColour);
        // Each case gets its own tile: the 400 x 300 gradient scaled to bgW x bgH.
        Bitmap tile(c.bgW, c.bgH);
        stretchCopy(tile, tile.bounds(), bg, bg.bounds());
        s.SetBgMode(c.mode);
        const TPicture bg = pictureOf(tile);
        s.SetBgPicture(&bg);
        s.SetStretch(c.stretch);
        s.SetStretchFine(c.fine);
        s.SetCenter(c.center);
        s.showFrame(frame);
        host.Update();

        Bitmap expected(150, 110, kColour);
        const TRect R{0, 0, 150, 110};
        // The loops run to 110 / bgH inclusive so a partial last row and column are drawn; draw
        // clips what falls outside 150 x 110.
        if (c.mode == TBackgroundMode::bmTiled)
            for (int y = 0; y <= 110 / c.bgH; ++y)
                for (int x = 0; x <= 150 / c.bgW; ++x)
                    draw(expected, x * c.bgW, y * c.bgH, tile);
        if (c.mode == TBackgroundMode::bmStretched) stretchCopy(expected, R, tile, tile.bounds());
        if (c.mode == TBackgroundMode::bmCentered)
            draw(expected, (150 - c.bgW) / 2, (110 - c.bgH) / 2, tile);
        // The frame goes on last at DisplayRect, so any background paint skipped under the frame
        // must leave no trace.
        stretchCopy(expected, s.DisplayRect(), frame, frame.bounds());
        Bitmap shown(150, 110);
        // Copies the control's 150 x 110 area of the host surface, starting at the control's (5,
        // 5), one to one.
        stretchCopy(shown, R, host.Surface(), {5, 5, 155, 115});
        EXPECT_EQ(shown, expected) << int(c.mode) << c.stretch << c.fine << c.center;
        EXPECT_EQ(host.Surface().pixel(2, 2), kHostColour); // outside the control
    }
}

TEST_F(OrvelscreenDisplay, PaintRequestsWhilePaintingDrawNothing) {
    // While painting is flagged, the colour change's repaint draws nothing, so the old colour
    // stays on screen.
    screen.setPainting(true);
    screen.SetColor(rgb(7, 7, 7));
    host.Update();
    EXPECT_EQ(at(10, 10), kColour);
    screen.setPainting(false);
    paint();
    EXPECT_EQ(at(10, 10), rgb(7, 7, 7));
    EXPECT_FALSE(screen.Painting());
    // Answering 1 to the erase message reports the background as erased.
    EXPECT_EQ(screen.Perform(WM_ERASEBKGND), 1);
}

TEST_F(OrvelscreenDisplay, ClearImageDropsTheFrameUnlessBusyOrLocked) {
    screen.showFrame(Bitmap(20, 20, rgb(9, 9, 9)));
    paint();
    EXPECT_EQ(at(5, 5), rgb(9, 9, 9));

    // While busy, ClearImage leaves the frame in place.
    screen.setBusy(true);
    screen.ClearImage();
    EXPECT_FALSE(screen.ScreenBitmap().empty());
    screen.setBusy(false);

    std::mutex held;
    std::condition_variable cv;
    bool locked = false, release = false;
    // The holder takes the frame lock before the main thread calls ClearImage and keeps it until
    // release is set after that call, so ClearImage must return with the frame kept rather than
    // wait, or the test would never finish.
    std::thread holder([&] {
        std::lock_guard frameLock(screen.frame());
        std::unique_lock lock(held);
        locked = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    });
    {
        std::unique_lock lock(held);
        cv.wait(lock, [&] { return locked; });
    }
    screen.ClearImage();
    EXPECT_FALSE(screen.ScreenBitmap().empty());
    {
        std::lock_guard lock(held);
        release = true;
    }
    cv.notify_all();
    holder.join();

    // Neither busy nor locked now: the frame is dropped and a repaint queued, which leaves only
    // the control's colour.
    screen.ClearImage();
    EXPECT_TRUE(screen.ScreenBitmap().empty());
    EXPECT_TRUE(host.PaintPending());
    host.Update();
    EXPECT_EQ(at(5, 5), kColour);
}

TEST_F(OrvelscreenDisplay, AssigningPictureChangesNothingOnScreen) {
    screen.showFrame(Bitmap(20, 20, rgb(9, 9, 9)));
    paint();
    int changes = 0;
    screen.OnChange = [&](TCustomOrvelscreen* sender) { changes += sender == &screen; };
    TPicture source = pictureOf(Bitmap(40, 30, rgb(1, 1, 1)));
    screen.SetPicture(&source);
    source.bitmap().setPixel(0, 0, rgb(5, 5, 5)); // the component took a copy
    EXPECT_EQ(screen.Picture().bitmap().pixel(0, 0), rgb(1, 1, 1));
    EXPECT_EQ(changes, 1);
    // Assigning a picture alone queues no paint and leaves the frame as it was.
    EXPECT_FALSE(host.PaintPending());
    EXPECT_EQ(screen.ScreenBitmap(), Bitmap(20, 20, rgb(9, 9, 9)));

    screen.SetPicture(nullptr);
    EXPECT_FALSE(screen.Picture().hasGraphic());
    EXPECT_EQ(changes, 2);
}

TEST_F(OrvelscreenDisplay, AutoSizeFollowsThePictureUnlessAligned) {
    TPicture source = pictureOf(Bitmap(40, 30));
    screen.SetPicture(&source);
    // AutoSize is off in this fixture, so the control keeps its 100 width.
    EXPECT_EQ(screen.Width(), 100);
    screen.SetAutoSize(true); // switching on applies it at once
    EXPECT_EQ(screen.BoundsRect(), (TRect{0, 0, 40, 30}));
    TPicture larger = pictureOf(Bitmap(60, 50));
    screen.SetPicture(&larger);
    EXPECT_EQ(screen.BoundsRect(), (TRect{0, 0, 60, 50}));
    // Client alignment sizes the control to the 300 x 200 host whatever the picture's size.
    screen.SetAlign(TAlign::alClient);
    screen.SetPicture(&source);
    EXPECT_EQ(screen.BoundsRect(), (TRect{0, 0, 300, 200}));
}

TEST_F(OrvelscreenDisplay, PropertyWritesInvalidateOnlyWhenTheyChangeWhatShows) {
    struct Case {
        const char* what;
        std::function<void(Screen&)> write;
        // Whether a paint is pending after the write.
        bool invalidates;
    };
    const Case cases[] = {
        {"BgMode without a background", [](Screen& s) { s.SetBgMode(TBackgroundMode::bmNone); },
         false},
        {"Stretch with a frame", [](Screen& s) { s.SetStretch(true); }, true},
        {"Stretch unchanged", [](Screen& s) { s.SetStretch(false); }, false},
        {"StretchFine with a frame", [](Screen& s) { s.SetStretchFine(true); }, true},
        {"Center without a picture", [](Screen& s) { s.SetCenter(true); }, false},
        {"Stretch while painting",
         [](Screen& s) {
             s.setPainting(true);
             s.SetStretch(true);
         },
         false},
        {"Delay, Style, Reverse",
         [](Screen& s) {
             s.SetDelay(5);
             s.SetStyle(3);
             s.SetReverse(true);
         },
         false},
        {"background picture",
         [](Screen& s) {
             TPicture p = pictureOf(Bitmap(2, 2));
             s.SetBgPicture(&p);
         },
         true},
    };
    // A fresh host and control with a 10 x 10 frame and a flushed paint for each case, so
    // PaintPending shows only that case's write.
    for (const Case& c : cases) {
        HeadlessHost host(50, 50);
        Screen s(&host);
        s.showFrame(Bitmap(10, 10));
        host.Update();
        c.write(s);
        EXPECT_EQ(host.PaintPending(), c.invalidates) << c.what;
    }
    // Center does invalidate once a picture is assigned, even though AutoSize leaves the control
    // at the picture's 10 x 10 and the frame stays at the origin.
    HeadlessHost host(50, 50);
    Screen s(&host);
    s.showFrame(Bitmap(10, 10));
    TPicture p = pictureOf(Bitmap(10, 10));
    s.SetPicture(&p);
    host.Update();
    s.SetCenter(true);
    EXPECT_TRUE(host.PaintPending());
    EXPECT_EQ(s.PictureRect(), (TRect{0, 0, 10, 10})); // the control took the picture's size
}

TEST_F(OrvelscreenDisplay, MouseEnterAndLeaveRaiseTheirEvents) {
    std::string log;
    screen.OnMouseEnter = [&](TCustomOrvelscreen*) { log += "enter "; };
    screen.OnMouseLeave = [&](TCustomOrvelscreen*) { log += "leave "; };
    // The first move is inside the 100 x 100 control, the second outside it, giving one enter and
    // one leave.
    host.MouseMove(10, 10);
    host.MouseMove(250, 10);
    EXPECT_EQ(log, "enter leave ");
}

} // namespace
} // namespace orvel
