/*
 * Implements windowless controls and the host that paints them. A control joins its host's list
 * when built and leaves it when destroyed. Its moves, colour and visibility changes become invalid
 * rectangles, which the host merges into one region, calling requestPaint only when that region
 * stops being empty. Update clears the region, fills the background, and binds each control's
 * canvas to the host surface with the control's origin and a clip for the length of its WM_PAINT,
 * then presents the area. Mouse input goes to the last-added visible control under the pointer,
 * and a pressed control keeps receiving moves and the release.
 */
#include "ui/control.h"

#include "base/scope_exit.h"
#include "gfx/raster.h"

#include <algorithm>
#include <cassert>

namespace orvel {

namespace {
constexpr TColor kWindowColour = 0xFFFFFF;
}

// ---- ControlCanvas ----

void ControlCanvas::draw(int x, int y, const Bitmap& src) {
    // The canvas is bound only inside ControlHost::Update, so a draw at any other time does
    // nothing.
    if (!surface_) return;
    // The clip is in surface coordinates, so only the position of src is shifted by the control's
    // origin.
    ClipScope scope(*surface_, *clip_);
    orvel::draw(*surface_, originX_ + x, originY_ + y, src);
}

// ---- TGraphicControl ----

TGraphicControl::TGraphicControl(ControlHost* parent)
    : parent_(parent), color_(parent ? parent->Color() : kWindowColour),
      creatorThread_(std::this_thread::get_id()) {
    // The control is appended to the host's list, so creation order is paint order, and later
    // controls win hit tests.
    if (parent_) parent_->add(this);
}

TGraphicControl::~TGraphicControl() {
    // Derived parts are already gone here; the flag turns any later Invalidate into a no-op, while
    // remove still invalidates the old bounds itself.
    destroying_ = true;
    if (parent_) parent_->remove(this);
}

void TGraphicControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes clamp to zero: SetBounds(5, 5, -3, 10) stores width 0.
    width = std::max(0, width);
    height = std::max(0, height);
    // The comparison comes after clamping, so a repeated call neither invalidates nor sends
    // WM_SIZE.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    const bool resized = width != width_ || height != height_;
    // Both the old and the new rectangle are invalidated, so the uncovered area is repainted as
    // well as the new one.
    if (visible_ && parent_) parent_->InvalidateRect(BoundsRect());
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (visible_ && parent_) parent_->InvalidateRect(BoundsRect());
    // WM_SIZE is sent after the fields change, so the handler sees the new size; a pure move sends
    // nothing.
    if (resized) Perform(WM_SIZE, 0, MakePointLParam(width, height));
}

void TGraphicControl::SetAlign(TAlign a) {
    align_ = a;
    // Only alClient changes bounds here. Later host resizes are applied by
    // ControlHost::SetClientSize, and switching back to alNone keeps the current bounds.
    if (a == TAlign::alClient && parent_)
        SetBounds(0, 0, parent_->ClientWidth(), parent_->ClientHeight());
}

void TGraphicControl::SetColor(TColor c) {
    // Any explicit colour stops parent-colour following, even when it equals the current one.
    parentColor_ = false;
    if (c == color_) return;
    color_ = c;
    Invalidate();
}

void TGraphicControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    // This runs when hiding too, unlike Invalidate, so the host repaints what the control covered.
    if (parent_) parent_->InvalidateRect(BoundsRect());
}

void TGraphicControl::Invalidate() {
    if (parent_ && !destroying_ && visible_) parent_->InvalidateRect(BoundsRect());
}

bool TGraphicControl::OnMainThread() const {
    // Without a host, the creating thread counts as the main thread.
    return parent_ ? parent_->OnMainThread() : std::this_thread::get_id() == creatorThread_;
}

void TGraphicControl::Update() {
    if (parent_) parent_->Update();
}

LPARAM TGraphicControl::WndProc(const TMessage& message) {
    switch (message.Msg) {
    case WM_PAINT:
        // Paint runs only while the host has bound the canvas; a WM_PAINT performed elsewhere
        // draws nothing.
        if (canvas_.bound()) Paint();
        return 0;
    case WM_ERASEBKGND:
        // Nothing is erased here; the host fills the background itself in Update.
        return 0;
    default:
        return 0;
    }
}

// ---- ControlHost ----

ControlHost::ControlHost(int clientWidth, int clientHeight, TColor color)
    : surface_(clientWidth, clientHeight, color), color_(color),
      mainThread_(std::this_thread::get_id()) {}

ControlHost::~ControlHost() {
    // The host clears each control's parent, so controls that outlive it stop calling into it.
    for (TGraphicControl* c : controls_)
        c->parent_ = nullptr;
}

void ControlHost::add(TGraphicControl* c) {
    controls_.push_back(c);
}

void ControlHost::remove(TGraphicControl* c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
    // Dropping these keeps later mouse events from reaching a control being destroyed.
    if (hovered_ == c) hovered_ = nullptr;
    if (pressed_ == c) pressed_ = nullptr;
    // The area is invalidated even if the control was hidden.
    InvalidateRect(c->BoundsRect());
}

void ControlHost::SetClientSize(int w, int h) {
    if (w == ClientWidth() && h == ClientHeight()) return;
    surface_.resize(w, h, color_);
    // Invalid parts outside the new surface are discarded.
    invalid_ = invalid_.intersected(Region(surface_.bounds()));
    for (TGraphicControl* c : controls_)
        if (c->Align() == TAlign::alClient) c->SetBounds(0, 0, w, h);
    Invalidate();
}

void ControlHost::InvalidateRect(const TRect& r) {
    // An inverted rectangle is empty here, as a clamped rectangle may come out.
    const TRect area = Intersect(r, surface_.bounds());
    if (area.IsEmpty()) return;
    const bool wasEmpty = invalid_.empty();
    invalid_ = invalid_.united(Region(area));
    // Only the change from empty triggers a request, so many invalidations between paints produce
    // one requestPaint.
    if (wasEmpty) requestPaint();
}

void ControlHost::Update() {
    // A call from another thread is refused, and the region waits for a later Update.
    if (!OnMainThread() || invalid_.empty()) return;
    const Region area = std::move(invalid_);
    // The region is reset before painting, so invalidations made by paint handlers collect afresh
    // and request a new paint.
    invalid_ = Region();
    // The window's own background shows only where no opaque control lies.
    Region bare = area;
    for (TGraphicControl* c : controls_)
        if (c->Visible() && c->Opaque()) bare = bare.subtracted(Region(c->BoundsRect()));
    {
        ClipScope scope(surface_, bare);
        fill(surface_, color_);
    }
    for (TGraphicControl* c : controls_) {
        // Zero-size controls get no WM_PAINT.
        if (!c->Visible() || c->Width() <= 0 || c->Height() <= 0) continue;
        const Region clip = area.intersected(Region(c->BoundsRect()));
        if (clip.empty()) continue;
        ControlCanvas& canvas = c->canvas_;
        canvas.surface_ = &surface_;
        canvas.originX_ = c->Left();
        canvas.originY_ = c->Top();
        canvas.clip_ = &clip;
        // clip is local to this iteration, and the guard unbinds the canvas even if WM_PAINT
        // throws, so no control keeps a dangling clip.
        const ScopeExit unbind([&canvas] {
            canvas.surface_ = nullptr;
            canvas.clip_ = nullptr;
        });
        c->Perform(WM_PAINT);
    }
    present(area);
}

TGraphicControl* ControlHost::controlAt(int x, int y) const {
    // Reverse order: the last-added control lies on top.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if ((*it)->Visible() && (*it)->BoundsRect().Contains(x, y)) return *it;
    return nullptr;
}

void ControlHost::MouseMove(int x, int y) {
    TGraphicControl* now = controlAt(x, y);
    if (now != hovered_) {
        if (hovered_) hovered_->Perform(CM_MOUSELEAVE);
        hovered_ = now;
        if (hovered_) hovered_->Perform(CM_MOUSEENTER);
    }
    // While a button is held, moves go to the pressed control, even outside its bounds, in
    // coordinates relative to it.
    TGraphicControl* target = pressed_ ? pressed_ : now;
    if (target && target->OnMouseMove)
        target->OnMouseMove(target, x - target->Left(), y - target->Top());
}

void ControlHost::MouseLeaveHost() {
    if (hovered_) hovered_->Perform(CM_MOUSELEAVE);
    hovered_ = nullptr;
}

void ControlHost::MouseDown(TMouseButton b, int x, int y) {
    // pressed_ is set even for a disabled control, so its release is swallowed instead of reaching
    // another control.
    pressed_ = controlAt(x, y);
    if (pressed_ && pressed_->Enabled() && pressed_->OnMouseDown)
        pressed_->OnMouseDown(pressed_, b, x - pressed_->Left(), y - pressed_->Top());
}

void ControlHost::MouseUp(TMouseButton b, int x, int y) {
    TGraphicControl* c = pressed_;
    // Capture ends before the callbacks run.
    pressed_ = nullptr;
    if (!c || !c->Enabled()) return;
    if (c->OnMouseUp) c->OnMouseUp(c, b, x - c->Left(), y - c->Top());
    // A click needs the left button released inside the bounds. For a control at (0,0) sized
    // 20x20, a press at (10,10) and a release at (30,5) gives OnMouseUp(30,5) but no OnClick.
    if (b == TMouseButton::mbLeft && c->BoundsRect().Contains(x, y) && c->OnClick) c->OnClick(c);
}

} // namespace orvel
