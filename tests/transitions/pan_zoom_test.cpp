// The bilinear zoom kernel against its formula, the drift's geometry, and the
// component drifting between transitions on a clock of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "base/random.h"
#include "gfx/text.h"
#include "imaging/prepare_picture.h"
#include "support/processor_units.h"
#include "transitions/frame_pictures.h"
#include "transitions/orvelscreen.h"
#include "transitions/pan_zoom.h"
#include "transitions/text_halo.h"
#include "ui/control.h"
#include "ui/event_loop.h"

namespace orvel {
namespace {

std::vector<ProcessorUnit> ZoomUnits() {
    return test::RunnableUnits(kZoomUnits);
}

Bitmap Noise(int w, int h, std::uint32_t seed) {
    Bitmap b(w, h);
    Generator g(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x)
            b.row(y)[x] = std::uint8_t(g(256));
    return b;
}

TEST(ZoomKernel, EveryUnitDrawsTheFormula) {
    const struct {
        int sw, sh, dw, dh;
        ZoomWindow window;
    } cases[] = {
        {40, 30, 40, 30, {0, 0, 40, 30}},             // the whole picture
        {40, 30, 40, 30, {1.7, 0.3, 36.4, 27.3}},     // a drift part inside
        {40, 30, 40, 30, {3.64, 2.73, 36.36, 27.27}}, // at the right and bottom edges
        {97, 61, 97, 61, {-0.4, -0.6, 90, 56}},       // reaching past the top-left corner
        {200, 3, 200, 3, {5.5, 0, 190, 3}},           // wide rows, several vector windows
        {7, 5, 23, 11, {0, 0, 7, 5}},                 // enlarged from a smaller source
        {60, 20, 20, 10, {0, 0, 60, 20}},             // shrunk: the scalar path
        {1, 9, 1, 9, {0, 1, 1, 7}},                   // one column
        {9, 1, 9, 1, {0.5, 0, 8, 1}},                 // one row
        {1, 1, 2, 2, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        const Bitmap src = Noise(c.sw, c.sh, std::uint32_t(c.sw * 31 + c.dw));
        Bitmap direct(c.dw, c.dh);
        ZoomDirect(src, c.window, direct);
        for (const ProcessorUnit unit : ZoomUnits()) {
            Bitmap fast(c.dw, c.dh);
            ZoomBilinear(src, c.window, fast, unit);
            EXPECT_TRUE(fast == direct) << c.sw << "x" << c.sh << " into " << c.dw << "x" << c.dh
                                        << " unit " << int(unit) << " left " << c.window.left;
        }
    }
}

TEST(ZoomKernel, SamplesBetweenPixelsByTheirDistance) {
    Bitmap src(2, 2);
    src.setPixel(0, 0, rgb(0, 0, 0));
    src.setPixel(1, 0, rgb(200, 100, 255));
    src.setPixel(0, 1, rgb(0, 0, 0));
    src.setPixel(1, 1, rgb(200, 100, 255));
    const Bitmap uniform(5, 4, rgb(9, 99, 199));
    for (const ProcessorUnit unit : ZoomUnits()) {
        // The whole picture is itself, a uniform one stays uniform at any zoom.
        Bitmap same(2, 2);
        ZoomBilinear(src, {0, 0, 2, 2}, same, unit);
        EXPECT_TRUE(same == src);
        Bitmap flat(7, 3);
        ZoomBilinear(uniform, {0.3, 0.6, 4.1, 2.9}, flat, unit);
        EXPECT_TRUE(flat == Bitmap(7, 3, rgb(9, 99, 199)));
        // Half a pixel to the right: the first column is the average of both,
        // the second clamps at the last source pixel.
        Bitmap half(2, 2);
        ZoomBilinear(src, {0.5, 0, 2, 2}, half, unit);
        EXPECT_EQ(half.pixel(0, 0), rgb(100, 50, 128));
        EXPECT_EQ(half.pixel(1, 1), rgb(200, 100, 255));
    }
}

TEST(DriftWindow, StartsWholeAndEndsAtTheEndZoomTowardItsDirection) {
    const ZoomWindow start = DriftWindow(1920, 1080, 0, 0.6, -0.8);
    EXPECT_DOUBLE_EQ(start.left, 0);
    EXPECT_DOUBLE_EQ(start.top, 0);
    EXPECT_DOUBLE_EQ(start.width, 1920);
    EXPECT_DOUBLE_EQ(start.height, 1080);
    const struct {
        double dx, dy, left, top; // at the end, in parts of the room left
    } cases[] = {
        {1, 0, 1, 0.5}, {-1, 0, 0, 0.5}, {0, 1, 0.5, 1}, {0, -1, 0.5, 0}, {0.6, -0.8, 0.8, 0.1},
    };
    for (const auto& c : cases) {
        const ZoomWindow end = DriftWindow(1920, 1080, 1, c.dx, c.dy);
        EXPECT_NEAR(1920 / end.width, kDriftEndZoom, 1e-12);
        EXPECT_NEAR(1080 / end.height, kDriftEndZoom, 1e-12);
        EXPECT_NEAR(end.left, c.left * (1920 - end.width), 1e-9);
        EXPECT_NEAR(end.top, c.top * (1080 - end.height), 1e-9);
        const ZoomWindow later = DriftWindow(1920, 1080, 7, c.dx, c.dy);
        EXPECT_DOUBLE_EQ(later.width, end.width); // holds at the end
    }
}

// A frame of the test's own for a drift on its own.
struct FrameHost : DriftHost {
    Bitmap& DriftFrame() override { return frame; }
    std::uint32_t DriftDurationMs() const override { return duration; }
    void DriftFrameDrawn() override { ++drawn; }

    Bitmap frame;
    std::uint32_t duration = 1000;
    int drawn = 0;
};

// The drift reaches what it drifts through its host alone: the frame, the
// duration (read at each frame, so a change takes effect at once) and the
// showing of each frame it drew.
TEST(PictureDrift, DrawsThroughItsHostAndLeavesAReplacedFrameAlone) {
    EventLoop& loop = EventLoop::Main();
    std::uint32_t now = 0;
    loop.SetClock([&now] { return now; });
    FrameHost host;
    const Bitmap source = Noise(24, 18, 5);
    host.frame = source;
    PictureDrift drift(host, 9);
    drift.Start({}, PictureDrift::PeriodMs(0));
    ASSERT_TRUE(drift.Drifting());
    const auto expected = [&](double t) {
        Bitmap b(source.width(), source.height());
        ZoomDirect(source, drift.WindowOf(source, t), b);
        return b;
    };
    for (const auto& [advance, duration, t] :
         {std::tuple{250u, 1000u, 0.25}, std::tuple{100u, 500u, 0.7}}) {
        host.duration = duration;
        now += advance;
        loop.ProcessMessages();
        EXPECT_TRUE(host.frame == expected(t)) << t;
    }
    EXPECT_EQ(host.drawn, 2);
    host.frame = Noise(10, 10, 6); // replaced under the drift
    const Bitmap replaced = host.frame;
    now += 100;
    loop.ProcessMessages();
    EXPECT_FALSE(drift.Drifting());
    EXPECT_TRUE(host.frame == replaced);
    EXPECT_EQ(host.drawn, 2);
    loop.SetClock(nullptr);
}

// Reaches the drift's state.
class DriftScreen : public TOrvelscreen {
  public:
    using TOrvelscreen::TOrvelscreen;
    ZoomWindow WindowAt(double t) const { return Drift().WindowOf(*FScreenBitmap, t); }
};

// A component on a headless host whose transitions end at their first step,
// with the main loop on a clock the test moves.
class Drift : public ::testing::Test {
  protected:
    static constexpr int kW = 48, kH = 36;
    static constexpr std::uint32_t kDuration = 1000;

    Drift() {
        loop.SetClock([this] { return now; });
        screen.SetAutoSize(false);
        screen.SetAlign(TAlign::alClient);
        screen.SetThreaded(false);
        screen.SetStep(100);
        screen.SetDelay(30);
        screen.PanZoom = true;
        screen.PanZoomMs = kDuration;
        host.Update();
    }
    ~Drift() override { loop.SetClock(nullptr); }

    void Show(const Bitmap& b) {
        TPicture p;
        p.setBitmap(b);
        screen.SetPicture(&p);
        screen.StartTransition();
    }
    // Moves the clock on and lets due timers fire.
    void Advance(std::uint32_t ms) {
        now += ms;
        loop.ProcessMessages();
    }
    // Loads the picture as the show does and drifts it to its end; returns
    // the frame the drift started from.
    Bitmap LoadAndDriftThrough() {
        PreparedPicture prepared;
        prepared.graphic = std::make_unique<BitmapGraphic>(picture);
        screen.TakePreparedPicture(std::move(prepared));
        screen.StartTransition();
        EXPECT_TRUE(screen.Drifting());
        Bitmap start = screen.ScreenBitmap();
        Advance(kDuration + 100);
        EXPECT_FALSE(screen.Drifting());
        return start;
    }
    Bitmap Expected(double t) const { return Expected(t, picture); }
    Bitmap Expected(double t, const Bitmap& source) const {
        Bitmap b(kW, kH);
        ZoomDirect(source, screen.WindowAt(t), b);
        return b;
    }

    EventLoop& loop = EventLoop::Main();
    std::uint32_t now = 0xFFFFFE00u; // the clock wraps during the drift
    HeadlessHost host{kW, kH};
    DriftScreen screen{&host};
    const Bitmap picture = test::IncomingPicture(kW, kH);
};

TEST_F(Drift, ZoomsFromTheWholePictureToTheEndZoomThenHolds) {
    Show(picture);
    ASSERT_FALSE(screen.Busy());
    EXPECT_TRUE(screen.Drifting());
    EXPECT_TRUE(screen.ScreenBitmap() == picture);
    for (const std::uint32_t at : {40u, 400u, 960u}) {
        Advance(at - (now - 0xFFFFFE00u));
        EXPECT_TRUE(screen.ScreenBitmap() == Expected(at / double(kDuration))) << at;
        EXPECT_TRUE(host.Surface() == screen.ScreenBitmap()) << "painted at once";
    }
    Advance(80); // past the end: the last frame is the end zoom, and it stays
    EXPECT_TRUE(screen.ScreenBitmap() == Expected(1));
    EXPECT_FALSE(screen.ScreenBitmap() == picture);
    EXPECT_FALSE(screen.Drifting());
    const int presents = host.Presents();
    Advance(500);
    EXPECT_EQ(host.Presents(), presents);
}

TEST_F(Drift, NextTransitionStartsFromTheDriftedFrame) {
    Show(picture);
    Advance(200);
    Advance(40);
    const Bitmap drifted = screen.ScreenBitmap();
    ASSERT_FALSE(drifted == picture);
    screen.SetManual(true); // hold the transition at its start
    Show(test::SnapshotPicture(kW, kH));
    ASSERT_TRUE(screen.Busy());
    EXPECT_FALSE(screen.Drifting());
    EXPECT_TRUE(*screen.SnapshotBitmap() == drifted);
    Advance(400);
    EXPECT_TRUE(screen.ScreenBitmap() == drifted) << "nothing drifts during a transition";
}

TEST_F(Drift, HeldStandsStillAndGoesOnFromWhereItStood) {
    Show(picture);
    Advance(200);
    screen.HoldDrift(true);
    const Bitmap held = screen.ScreenBitmap();
    const int presents = host.Presents();
    Advance(5000);
    EXPECT_TRUE(screen.Drifting());
    EXPECT_TRUE(screen.ScreenBitmap() == held);
    EXPECT_EQ(host.Presents(), presents);
    screen.HoldDrift(false);
    Advance(100);
    EXPECT_TRUE(screen.ScreenBitmap() == Expected(0.3)) << "the time held does not count";

    // A drift that starts while held waits for the release.
    screen.HoldDrift(true);
    const Bitmap next = test::SnapshotPicture(kW, kH);
    Show(next);
    Advance(500);
    EXPECT_TRUE(screen.ScreenBitmap() == next);
    screen.HoldDrift(false);
    Advance(100);
    EXPECT_TRUE(screen.ScreenBitmap() == Expected(0.1, next));
}

TEST_F(Drift, OffDrawsNothingBetweenTransitions) {
    screen.PanZoom = false;
    Show(picture);
    const int presents = host.Presents();
    Advance(2 * kDuration);
    EXPECT_FALSE(screen.Drifting());
    EXPECT_EQ(host.Presents(), presents);
    EXPECT_TRUE(screen.ScreenBitmap() == picture);
}

TEST_F(Drift, StopsWhenTheFrameIsClearedOrTheTransitionStopped) {
    Show(picture);
    screen.ClearImage();
    EXPECT_FALSE(screen.Drifting());
    Advance(100);
    EXPECT_TRUE(screen.ScreenBitmap().empty());
    Show(picture);
    Advance(100);
    screen.StopTransition(); // the host's close
    EXPECT_FALSE(screen.Drifting());
    const Bitmap stood = screen.ScreenBitmap();
    Advance(100);
    EXPECT_TRUE(screen.ScreenBitmap() == stood);
}

TEST_F(Drift, DirectionsTakeNoDrawFromTheProcessGenerator) {
    SetRandSeed(77);
    DriftScreen other(&host);
    other.SetThreaded(false);
    other.SetStep(100);
    other.SetStyle(1); // a wipe: its frames draw nothing at random either
    other.PanZoom = true;
    TPicture p;
    p.setBitmap(picture);
    other.SetPicture(&p);
    other.StartTransition();
    other.StopDrift();
    other.StartTransition();
    EXPECT_EQ(RandSeed(), 77u);
}

TEST_F(Drift, EachCaptionOfAPairStandsStillOnItsOwnSide) {
    constexpr TColor kInk = rgb(255, 0, 255); // a colour the picture never has
    screen.CaptionPosition = TCaptionPosition::ScreenBottom;
    screen.CaptionFont.Color = kInk;
    screen.CaptionParts = {{Bounds(0, 0, kW / 2, kH), Bounds(2, 2, 20, 32), "H"},
                           {Bounds(kW / 2, 0, kW / 2, kH), Bounds(26, 2, 20, 32), "I"}};
    const Bitmap start = LoadAndDriftThrough();
    const Bitmap& end = screen.ScreenBitmap();
    int inked[2] = {0, 0};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool ink = start.pixel(x, y) == kInk;
            ASSERT_EQ(end.pixel(x, y) == kInk, ink) << x << "," << y;
            inked[x >= kW / 2] += ink;
        }
    EXPECT_GT(inked[0], 0);
    EXPECT_GT(inked[1], 0);
}

TEST_F(Drift, CaptionStandsStillWhileThePictureDriftsBeneathIt) {
    constexpr TColor kInk = rgb(255, 0, 255); // a colour the picture never has
    screen.CaptionText = "Hi";
    screen.CaptionPosition = TCaptionPosition::ScreenTop;
    screen.CaptionFont.Color = kInk;
    const TSize text = textRenderer().measure(screen.CaptionFont, screen.CaptionText);
    const struct {
        bool outline, preview; // the preview frames the picture, moving the caption
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "outline " << c.outline << ", preview " << c.preview);
        screen.StopDrift();
        screen.CaptionOutline = c.outline;
        screen.PreviewMode = c.preview;
        const Bitmap start = LoadAndDriftThrough();
        const Bitmap& end = screen.ScreenBitmap();
        ASSERT_EQ(end.width(), start.width());

        // The caption's pixels are the same ones, at the same places.
        TRect ink{end.width(), end.height(), 0, 0};
        for (int y = 0; y < end.height(); ++y)
            for (int x = 0; x < end.width(); ++x) {
                const bool inked = start.pixel(x, y) == kInk;
                ASSERT_EQ(end.pixel(x, y) == kInk, inked) << x << "," << y;
                if (inked) ink = Union(ink, Bounds(x, y, 1, 1));
            }
        ASSERT_EQ(ink.Width(), text.cx);
        ASSERT_EQ(ink.Height(), text.cy);
        if (c.preview) continue;
        // Round it, the picture alone drifted: no zoomed copy of the caption.
        const int margin = c.outline ? textHaloMargin(text) : 0;
        const TRect halo{ink.Left - margin, ink.Top - margin, ink.Right + margin,
                         ink.Bottom + margin};
        const Bitmap drifted = Expected(1);
        for (int y = 0; y < end.height(); ++y)
            for (int x = 0; x < end.width(); ++x) {
                if (halo.Contains(x, y)) continue;
                ASSERT_EQ(end.pixel(x, y), drifted.pixel(x, y)) << x << "," << y;
            }
    }
}

} // namespace
} // namespace orvel
