/*
 * Drives a window-less control host with Swatch, a control that fills itself with one colour,
 * counts its paints and logs its size, enter and leave messages. The tests check that the host
 * repaints and presents only invalidated areas and folds invalidations into one paint request.
 * They also check that it resizes client-aligned controls with itself, routes pointer moves and
 * clicks to the control under the pointer, paints only from its own thread, and repaints what a
 * destroyed control leaves.
 */
#include "ui/control.h"

#include "gfx/raster.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace orvel {
namespace {

// Paints itself in one colour and logs the messages it gets.
class Swatch : public TGraphicControl {
  public:
    explicit Swatch(ControlHost* host, TColor colour) : TGraphicControl(host), colour_(colour) {
        SetOpaque(true);
    }
    // Changing colour without invalidating lets the tests see exactly which areas the host chooses
    // to repaint.
    void setColour(TColor c) { colour_ = c; } // no invalidation on purpose
    LPARAM WndProc(const TMessage& m) override {
        if (m.Msg == WM_SIZE) log += "size ";
        if (m.Msg == CM_MOUSEENTER) log += "enter ";
        if (m.Msg == CM_MOUSELEAVE) log += "leave ";
        // Every message is passed on after logging, so the base class still handles it.
        return TGraphicControl::WndProc(m);
    }
    std::string log;
    int paints = 0;

  protected:
    void Paint() override {
        ++paints;
        Canvas().draw(0, 0, Bitmap(Width(), Height(), colour_));
    }

  private:
    TColor colour_;
};

const TColor kRed = rgb(255, 0, 0), kBlue = rgb(0, 0, 255);

TEST(ControlHost, RepaintsOnlyTheInvalidRectangles) {
    HeadlessHost host(20, 10, kBlue);
    Swatch swatch(&host, kRed);
    swatch.SetBounds(2, 2, 10, 6);
    host.Update();
    EXPECT_EQ(host.Surface().pixel(5, 5), kRed);
    EXPECT_EQ(host.Surface().pixel(15, 5), kBlue);
    EXPECT_FALSE(host.PaintPending());

    swatch.setColour(rgb(0, 255, 0));
    const int requests = host.PaintRequests();
    host.InvalidateRect({3, 3, 5, 5});
    host.InvalidateRect({8, 3, 9, 4});
    EXPECT_EQ(host.PaintRequests(), requests + 1); // one request until served
    // A 2 by 2 rectangle plus a 1 by 1 rectangle gives 4 + 1 = 5 pixels.
    EXPECT_EQ(host.InvalidRegion().area(), 5);
    host.Update();
    EXPECT_EQ(host.Surface().pixel(3, 3), rgb(0, 255, 0));
    EXPECT_EQ(host.Surface().pixel(8, 3), rgb(0, 255, 0));
    // Right and bottom edges are exclusive, so (5, 5) lies outside {3, 3, 5, 5} and keeps its old
    // red.
    EXPECT_EQ(host.Surface().pixel(5, 5), kRed); // outside the invalid area: kept
    EXPECT_EQ(host.LastPresented().area(), 5);

    host.InvalidateRect({5, 5, 3, 3}); // inverted rectangles are empty
    EXPECT_FALSE(host.PaintPending());
}

TEST(ControlHost, ClientAlignedControlsFollowTheHost) {
    HeadlessHost host(20, 10);
    Swatch swatch(&host, kRed);
    swatch.log.clear();
    swatch.SetAlign(TAlign::alClient);
    EXPECT_EQ(swatch.BoundsRect(), (TRect{0, 0, 20, 10}));
    host.SetClientSize(30, 12);
    EXPECT_EQ(swatch.BoundsRect(), (TRect{0, 0, 30, 12}));
    // One size message comes from aligning to 20 by 10, and one from the host's resize to 30 by
    // 12.
    EXPECT_EQ(swatch.log, "size size ");
    swatch.SetBounds(0, 0, 30, 12); // unchanged: no message
    EXPECT_EQ(swatch.log, "size size ");
}

TEST(ControlHost, PointerEntersAndLeavesControls) {
    HeadlessHost host(20, 10);
    Swatch a(&host, kRed), b(&host, kBlue);
    a.SetBounds(0, 0, 10, 10);
    b.SetBounds(10, 0, 10, 10);
    a.log.clear();
    b.log.clear();
    int clicks = 0;
    b.OnClick = [&](TGraphicControl* sender) { clicks += sender == &b; };
    host.MouseMove(2, 2);
    host.MouseMove(3, 2);
    host.MouseMove(12, 2);
    host.MouseDown(TMouseButton::mbLeft, 12, 2);
    // Down at 12 and up at 13 both fall inside b, so exactly one click reaches b with b as sender.
    host.MouseUp(TMouseButton::mbLeft, 13, 2);
    host.MouseLeaveHost();
    EXPECT_EQ(a.log, "enter leave ");
    EXPECT_EQ(b.log, "enter leave ");
    EXPECT_EQ(clicks, 1);
}

TEST(ControlHost, PaintsOnlyOnItsOwnThread) {
    HeadlessHost host(8, 8);
    Swatch swatch(&host, kRed);
    swatch.SetBounds(0, 0, 8, 8);
    // Updating from another thread paints nothing and leaves the request pending for the owning
    // thread's next Update.
    std::thread([&] { host.Update(); }).join();
    EXPECT_EQ(swatch.paints, 0);
    EXPECT_TRUE(host.PaintPending());
    host.Update();
    EXPECT_EQ(swatch.paints, 1);
}

TEST(ControlHost, AControlLeavingItsHostIsRepaintedOver) {
    HeadlessHost host(8, 8, kBlue);
    {
        Swatch swatch(&host, kRed);
        swatch.SetBounds(0, 0, 4, 4);
        host.Update();
        EXPECT_EQ(host.Surface().pixel(1, 1), kRed);
    }
    // Destroying the swatch leaves its area to be repainted in the host's blue and takes it off
    // the host's list.
    host.Update();
    EXPECT_EQ(host.Surface().pixel(1, 1), kBlue);
    EXPECT_TRUE(host.Controls().empty());
}

} // namespace
} // namespace orvel
