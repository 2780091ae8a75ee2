#pragma once

#include "gfx/bitmap.h"
#include "gfx/region.h"
#include "ui/messages.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvel {

class ControlHost;
class TGraphicControl;

enum class TAlign : std::uint8_t { alNone, alClient };

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// The surface a windowless control draws on: its host's surface, seen from
// the control's top-left corner and clipped to the control and to the area
// being painted. Bound by the host only while a paint is served.
class ControlCanvas {
  public:
    bool bound() const { return surface_ != nullptr; }
    // Draws src with its top-left corner at (x, y) in control coordinates.
    void draw(int x, int y, const Bitmap& src);

    void lock() { lock_.lock(); }
    void unlock() { lock_.unlock(); }
    bool try_lock() { return lock_.try_lock(); }

  private:
    friend class ControlHost;
    Bitmap* surface_ = nullptr;
    int originX_ = 0;
    int originY_ = 0;
    const Region* clip_ = nullptr; // surface coordinates
    std::recursive_mutex lock_;
};

// A control without a window of its own: it lives in a host's client area,
// paints on the host's surface when the host serves a paint, and asks the
// host to repaint rectangles of it.
class TGraphicControl {
  public:
    explicit TGraphicControl(ControlHost* parent);
    virtual ~TGraphicControl();
    TGraphicControl(const TGraphicControl&) = delete;
    TGraphicControl& operator=(const TGraphicControl&) = delete;

    ControlHost* Parent() const { return parent_; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int ClientWidth() const { return width_; }
    int ClientHeight() const { return height_; }
    TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    TRect ClientRect() const { return {0, 0, width_, height_}; }
    // Moves and sizes the control; a size change sends it WM_SIZE.
    void SetBounds(int left, int top, int width, int height);
    void SetWidth(int w) { SetBounds(left_, top_, w, height_); }
    void SetHeight(int h) { SetBounds(left_, top_, width_, h); }
    void SetClientSize(int w, int h) { SetBounds(left_, top_, w, h); }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign a); // alClient fills the host's client area now and on every resize

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    bool ParentColor() const { return parentColor_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e) { enabled_ = e; }

    bool Destroying() const { return destroying_; }
    bool Opaque() const { return opaque_; } // paints every pixel of its client area
    // On the thread that serves this control's paints (its host's, else its creator's).
    bool OnMainThread() const;

    // Invalidates the whole control in the host, without erasing.
    void Invalidate();
    // Paints the host's invalid area now (on the main thread).
    void Update();
    void Repaint() {
        Invalidate();
        Update();
    }
    void Refresh() { Repaint(); }

    ControlCanvas& Canvas() { return canvas_; }

    // The message entry (WM_PAINT, WM_SIZE, WM_ERASEBKGND, CM_MOUSEENTER,
    // CM_MOUSELEAVE); overrides handle their messages and call this for the
    // base handling. Returns the message result.
    virtual LPARAM WndProc(const TMessage& message);
    LPARAM Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
        return WndProc(TMessage{msg, wParam, lParam});
    }

    std::function<void(TGraphicControl* Sender)> OnClick;
    std::function<void(TGraphicControl* Sender)> OnDblClick;
    std::function<void(TGraphicControl* Sender, TMouseButton, int x, int y)> OnMouseDown;
    std::function<void(TGraphicControl* Sender, TMouseButton, int x, int y)> OnMouseUp;
    std::function<void(TGraphicControl* Sender, int x, int y)> OnMouseMove;

  protected:
    // Draws the control on Canvas(); called from the base handling of Paint.
    virtual void Paint() {}
    void SetOpaque(bool o) { opaque_ = o; }
    // A derived destructor calls this first, so that late requests are dropped.
    void BeginDestroy() { destroying_ = true; }

  private:
    friend class ControlHost;
    ControlHost* parent_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = TAlign::alNone;
    TColor color_;
    bool parentColor_ = true;
    bool visible_ = true;
    bool enabled_ = true;
    bool destroying_ = false;
    bool opaque_ = false;
    ControlCanvas canvas_;
    std::thread::id creatorThread_;
};

// A window with a client area that hosts windowless controls. It keeps the
// invalid area (a region, never erased separately) and a surface of client
// size on which update() paints the controls. An on-screen host derives from
// it and overrides requestPaint() (schedule update() on the event loop) and
// present() (show the freshly painted area).
//
// Threads: everything here runs on the thread that created the host (the
// main thread); a paint requested from another thread is refused.
class ControlHost {
  public:
    ControlHost(int clientWidth, int clientHeight, TColor color = 0);
    virtual ~ControlHost();
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    int ClientWidth() const { return surface_.width(); }
    int ClientHeight() const { return surface_.height(); }
    // Resizes the client area; alClient controls follow.
    void SetClientSize(int w, int h);
    TColor Color() const { return color_; }

    // Marks r (client coordinates) for repainting, without erasing.
    void InvalidateRect(const TRect& r);
    void Invalidate() { InvalidateRect({0, 0, ClientWidth(), ClientHeight()}); }
    const Region& InvalidRegion() const { return invalid_; }
    bool PaintPending() const { return !invalid_.empty(); }

    // Paints the invalid area now: background where no opaque control covers
    // it, then every visible control that meets it, in creation order.
    void Update();

    const Bitmap& Surface() const { return surface_; }
    bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

    // Pointer input in client coordinates: enter/leave messages and mouse events.
    void MouseMove(int x, int y);
    void MouseLeaveHost();
    void MouseDown(TMouseButton b, int x, int y);
    void MouseUp(TMouseButton b, int x, int y);

    const std::vector<TGraphicControl*>& Controls() const { return controls_; }

  protected:
    // The invalid area just became non-empty.
    virtual void requestPaint() {}
    // area of Surface() has been painted.
    virtual void present(const Region& area) {}

  private:
    friend class TGraphicControl;
    void add(TGraphicControl* c);
    void remove(TGraphicControl* c);
    TGraphicControl* controlAt(int x, int y) const;

    Bitmap surface_;
    TColor color_;
    Region invalid_;
    std::vector<TGraphicControl*> controls_;
    TGraphicControl* hovered_ = nullptr;
    TGraphicControl* pressed_ = nullptr;
    std::thread::id mainThread_;
};

// A host without a screen: keeps what was painted in Surface() and counts
// paint requests and paints, for tests and for off-screen rendering.
class HeadlessHost final : public ControlHost {
  public:
    using ControlHost::ControlHost;
    int PaintRequests() const { return paintRequests_; }
    int Presents() const { return presents_; }
    const Region& LastPresented() const { return lastPresented_; }

  protected:
    void requestPaint() override { ++paintRequests_; }
    void present(const Region& area) override {
        ++presents_;
        lastPresented_ = area;
    }

  private:
    int paintRequests_ = 0;
    int presents_ = 0;
    Region lastPresented_;
};

} // namespace orvel
