/*
 * Implements the picture component's behaviour on the main thread. Property setters store their
 * value and repaint only when a frame exists and no paint is under way. Loading runs in two
 * halves: PictureRequestFor copies what preparation needs, then TakePreparedPicture hands the
 * result to the composer. Geometry goes from the frame's pixels through FPictureRect and
 * DisplayRect to client coordinates. Paint composes the background around the frame into
 * FPaintBuffer, copies the frame over it, then blits the buffer to the canvas.
 */
#include "transitions/orvelscreen.h"

#include "base/mul_div.h"
#include "base/random.h"
#include "base/scope_exit.h"
#include "gfx/raster.h"
#include "transitions/animate_thread.h"
#include "ui/timer.h"

#include <mutex>

namespace orvel {

TCustomOrvelscreen::TCustomOrvelscreen(ControlHost* AOwner)
    : TGraphicControl(AOwner), FScreenBitmap(std::make_unique<Bitmap>()),
      FPicture(std::make_unique<TPicture>()), FBgPicture(std::make_unique<TPicture>()),
      FComposer(*FPicture, *this),
      // Read, not drawn: the process-wide sequence stays as it is.
      FDrift(*this, RandSeed() * 2654435761u + 0x9E3779B9u) {
    // Paint covers every client pixel, so nothing beneath needs drawing first.
    SetOpaque(true);
    FPicture->OnChange = [this] { PictureChanged(); };
    FBgPicture->OnChange = [this] { BgPictureChanged(); };
    // Starts at 100 by 100 until a picture or AutoSize sets the size.
    SetBounds(Left(), Top(), 100, 100);
}

TCustomOrvelscreen::~TCustomOrvelscreen() {
    BeginDestroy();
    // Ends any pacing worker while the members it reads still exist.
    EndWorkerForDestroy();
}

// ---- property writes ----

void TCustomOrvelscreen::SetPicture(const TPicture* value) {
    FPicture->assign(value);
}

void TCustomOrvelscreen::SetBgPicture(const TPicture* value) {
    FBgPicture->assign(value);
}

void TCustomOrvelscreen::SetBgMode(TBackgroundMode value) {
    if (value == FBgMode) return;
    FBgMode = value;
    if (FBgPicture->hasGraphic() && !FPainting) Invalidate();
}

void TCustomOrvelscreen::SetAutoSize(bool value) {
    if (value == FAutoSize) return;
    FAutoSize = value;
    // Turning AutoSize off keeps the current size.
    if (FAutoSize) ApplyAutoSize();
}

void TCustomOrvelscreen::SetCenter(bool value) {
    if (value == FCenter) return;
    FCenter = value;
    if (FPicture->hasGraphic()) {
        UpdatePictureRect();
        if (!FScreenBitmap->empty() && !FPainting) Invalidate();
    }
}

void TCustomOrvelscreen::SetStretch(bool value) {
    if (value == FStretch) return;
    FStretch = value;
    if (!FScreenBitmap->empty() && !FPainting) Invalidate();
}

void TCustomOrvelscreen::SetStretchFine(bool value) {
    if (value == FStretchFine) return;
    FStretchFine = value;
    if (!FScreenBitmap->empty() && !FPainting) Invalidate();
}

void TCustomOrvelscreen::SetStep(int value) {
    // Clamped to 1..100: 0 becomes 1, 250 becomes 100.
    FStep = std::uint16_t(value < 1 ? 1 : value > 100 ? 100 : value);
}

// ---- change notifications and geometry ----

void TCustomOrvelscreen::PictureChanged() {
    // The composer hears of every change, even during teardown; the rest is skipped once
    // destroying.
    FComposer.PictureChanged();
    if (Destroying()) return;
    if (FPicture->hasGraphic() && FAutoSize) ApplyAutoSize();
    if (OnChange) OnChange(this);
}

void TCustomOrvelscreen::BgPictureChanged() {
    if (FBgMode != TBackgroundMode::bmNone && !FPainting) Invalidate();
}

void TCustomOrvelscreen::ApplyAutoSize() {
    // An aligned control keeps the size its alignment gives it.
    if (FPicture->hasGraphic() && Align() == TAlign::alNone)
        SetClientSize(FPicture->width(), FPicture->height());
}

void TCustomOrvelscreen::UpdatePictureRect() {
    // With no frame shown, the previous rectangle stays.
    if (FScreenBitmap->empty()) return;
    const int sw = FScreenBitmap->width(), sh = FScreenBitmap->height();
    FPictureRect = {0, 0, sw, sh};
    // Example: a client 300 wide with a 200-wide frame gives a left of 50; a 400-wide frame gives
    // -50, so the frame overhangs both sides equally.
    if (FCenter)
        FPictureRect = FPictureRect.Offset((ClientWidth() - sw) / 2, (ClientHeight() - sh) / 2);
}

// Scales S by whichever of T's sides binds first. Example: S 400x300 and T 200x200 give 200/300 >
// 200/400, so w = 200 and h = 300*200/400 = 150, placed 25 down from T's top. An empty S gives an
// empty rectangle.
TRect TCustomOrvelscreen::FitRect(const TRect& S, const TRect& T) {
    const int sw = S.Width(), sh = S.Height(), tw = T.Width(), th = T.Height();
    if (sw <= 0 || sh <= 0) return {};
    int w, h;
    if (double(th) / sh > double(tw) / sw) {
        w = MulDiv(sw, tw, sw);
        h = MulDiv(sh, tw, sw);
    } else {
        w = MulDiv(sw, th, sh);
        h = MulDiv(sh, th, sh);
    }
    return TRect{0, 0, w, h}.Offset(T.Left + (tw - w) / 2, T.Top + (th - h) / 2);
}

TRect TCustomOrvelscreen::DisplayRect() const {
    // Unstretched, the frame keeps its own size; StretchFine keeps its aspect; plain Stretch fills
    // the whole client.
    if (!FStretch) return FPictureRect;
    if (FStretchFine) return FitRect(FPictureRect, ClientRect());
    return ClientRect();
}

void TCustomOrvelscreen::InvalidatePictureRect(TRect R) {
    if (FStretch) {
        const TRect T = DisplayRect();
        const int pw = FPictureRect.Width(), ph = FPictureRect.Height();
        // Scales each edge by display size over frame size. Example: a 100-pixel-wide frame shown
        // 200 wide maps R.Left 10 to T.Left + 20.
        R = {T.Left + MulDiv(R.Left, T.Width(), pw), T.Top + MulDiv(R.Top, T.Height(), ph),
             T.Left + MulDiv(R.Right, T.Width(), pw), T.Top + MulDiv(R.Bottom, T.Height(), ph)};
    } else {
        if (FCenter) R = R.Offset(FPictureRect.Left, FPictureRect.Top);
        // Clipped to the picture rectangle, so nothing outside the frame is repainted.
        R.Left = std::max(R.Left, FPictureRect.Left);
        R.Top = std::max(R.Top, FPictureRect.Top);
        R.Right = std::min(R.Right, FPictureRect.Right);
        R.Bottom = std::min(R.Bottom, FPictureRect.Bottom);
    }
    if (Destroying() || !Parent()) return;
    // The control is windowless, so the rectangle is moved into the parent's coordinates by the
    // control's own position.
    Parent()->InvalidateRect(R.Offset(Left(), Top()));
}

// ---- loading and composition ----

PictureRequest TCustomOrvelscreen::PictureRequestFor(const std::string& FileName) const {
    // Copies the component's state at the call, so preparation reads nothing of the component
    // afterwards.
    PictureRequest request;
    request.fileName = FileName;
    request.color = Color();
    request.width = Width();
    request.height = Height();
    request.compose = ComposeOnLoad;
    request.autoRotate = AutoRotate;
    // A control that sizes itself to its picture fits every picture already.
    request.fit = FitPicture && !(FAutoSize && Align() == TAlign::alNone);
    request.enlarge = EnlargePicture;
    request.fill = FillMode;
    return request;
}

void TCustomOrvelscreen::LoadPictureFile(const std::string& FileName) {
    try {
        TakePreparedPicture(PreparePicture(PictureRequestFor(FileName)));
    } catch (...) {
        // Never fails toward the caller.
    }
}

void TCustomOrvelscreen::TakePreparedPicture(PreparedPicture prepared) {
    // A picture that cannot be loaded or composed is passed over silently;
    // Picture keeps what the last completed step left.
    try {
        if (prepared.error != LoadError::None || !prepared.graphic) return;
        FComposer.TakeFilled(prepared.area, prepared.graphic.get());
        FPicture->setGraphic(std::move(prepared.graphic));
        // Raises the picture's change signal once for each replacing step reported; a count of
        // zero raises none.
        for (int i = 0; i < prepared.replacingSteps; ++i)
            FPicture->changed();
        // Without ComposeOnLoad the graphic stays in Picture as prepared, uncomposed.
        if (!ComposeOnLoad) return;
        FComposer.Compose();
    } catch (...) {
    }
}

ComposeView TCustomOrvelscreen::ComposingView() const {
    ComposeView view;
    view.size = {Width(), Height()};
    view.client = ClientRect();
    view.color = Color();
    view.randomPlacement = RandomPlacement;
    view.previewMode = PreviewMode;
    view.captionText = CaptionText;
    // Points into this component, so the view must not outlive it.
    view.captionFont = &CaptionFont;
    view.captionPosition = CaptionPosition;
    view.captionAt = {CaptionX, CaptionY};
    view.captionOutline = CaptionOutline;
    view.captionParts = CaptionParts;
    return view;
}

// ---- painting ----

void TCustomOrvelscreen::TileDraw(Bitmap& canvas, const TRect& R, const Graphic* G) {
    if (!G || G->empty()) return;
    const int gw = G->width(), gh = G->height();
    // One extra tile each way covers the remainder. Example: R 250 wide with 100-wide tiles gives
    // 3 columns spanning 300.
    const int columns = R.Width() / gw + 1, rows = R.Height() / gh + 1;
    if (G->transparent()) {
        // Transparent tiles go straight onto the canvas so they blend with what lies beneath; a
        // strip would lose that.
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j)
                G->drawOnto(canvas, R.Left + j * gw, R.Top + i * gh);
        return;
    }
    // An opaque tile: lay one row of tiles out once, then stamp that strip per row.
    Bitmap strip(columns * gw, gh);
    // Takes columns + rows draws in place of columns * rows.
    for (int j = 0; j < columns; ++j)
        G->drawOnto(strip, j * gw, 0);
    for (int i = 0; i < rows; ++i)
        draw(canvas, R.Left, R.Top + i * gh, strip);
}

void TCustomOrvelscreen::Paint() {
    // The buffer follows the client size.
    if (FPaintBuffer.width() != ClientWidth() || FPaintBuffer.height() != ClientHeight())
        FPaintBuffer.setSize(ClientWidth(), ClientHeight());
    {
        std::lock_guard bufferLock(FPaintBuffer);
        const TRect R = ClientRect();
        const Graphic* bg = FBgPicture->hasGraphic() ? FBgPicture->graphic() : nullptr;
        const bool frame = !FScreenBitmap->empty();
        const TRect display = frame ? DisplayRect() : TRect{};
        {
            // The frame is opaque: the background is composed only around it.
            const Region around = Region(R).subtracted(Region(Intersect(display, R)));
            ClipScope clip(FPaintBuffer, around);
            // Only an opaque background that fills the whole client can replace the colour fill; a
            // centred one may leave edges bare.
            const bool bgCovers =
                bg && !bg->empty() && !bg->transparent() &&
                (FBgMode == TBackgroundMode::bmTiled || FBgMode == TBackgroundMode::bmStretched);
            if (!bgCovers) fill(FPaintBuffer, Color());
            if (bg) {
                switch (FBgMode) {
                case TBackgroundMode::bmTiled:
                    TileDraw(FPaintBuffer, R, bg);
                    break;
                case TBackgroundMode::bmStretched:
                    bg->stretchOnto(FPaintBuffer, R);
                    break;
                case TBackgroundMode::bmCentered:
                    bg->drawOnto(FPaintBuffer, (R.Width() - bg->width()) / 2,
                                 (R.Height() - bg->height()) / 2);
                    break;
                case TBackgroundMode::bmNone:
                    break;
                }
            }
        }
        // The frame goes into the area the clip held back, stretched as DisplayRect says.
        if (frame) stretchCopy(FPaintBuffer, display, *FScreenBitmap, FScreenBitmap->bounds());
    }
    // The canvas is locked only after the buffer's lock is released, so the two are never held
    // together.
    std::lock_guard canvasLock(Canvas());
    Canvas().draw(0, 0, FPaintBuffer);
}

void TCustomOrvelscreen::DriftFrameDrawn() {
    // The drift redraws the whole frame, so the whole of it is invalidated.
    InvalidatePictureRect(FScreenBitmap->bounds());
    // Paints at once unless a paint is already under way.
    if (!FPainting) Update();
}

void TCustomOrvelscreen::ClearImage() {
    // A running transition owns the frame; an empty frame needs no clearing.
    if (FBusy || FScreenBitmap->empty()) return;
    // Stopped first, so the drift stops drawing into this frame before it is replaced.
    StopDrift();
    if (!FScreenBitmap->try_lock()) return; // another thread draws on it: keep the frame
    // The lock only tests for a drawer and is released at once.
    FScreenBitmap->unlock();
    // An empty bitmap is what Paint and the setters read as "no frame".
    FScreenBitmap = std::make_unique<Bitmap>();
    Invalidate();
}

LPARAM TCustomOrvelscreen::WndProc(const TMessage& message) {
    switch (message.Msg) {
    case WM_ERASEBKGND:
        return 1; // never erased separately: Paint covers every pixel
    case WM_PAINT: {
        // A nested paint, or one off the main thread, is skipped without painting.
        if (FPainting || !OnMainThread()) return 0;
        FPainting = true;
        // Clears the flag on every exit, including an exception from the base.
        const ScopeExit done([this] { FPainting = false; });
        return TGraphicControl::WndProc(message);
    }
    case WM_SIZE: {
        // The base handles the resize first, so the picture rectangle is then re-centred on the
        // new client size.
        const LPARAM result = TGraphicControl::WndProc(message);
        if (FPicture->hasGraphic()) {
            UpdatePictureRect();
            if (!FScreenBitmap->empty() && !FPainting) Invalidate();
        }
        return result;
    }
    case CM_MOUSEENTER: {
        const LPARAM result = TGraphicControl::WndProc(message);
        // Each mouse event is raised after the base has handled the message.
        if (OnMouseEnter) OnMouseEnter(this);
        return result;
    }
    case CM_MOUSELEAVE: {
        const LPARAM result = TGraphicControl::WndProc(message);
        if (OnMouseLeave) OnMouseLeave(this);
        return result;
    }
    default:
        return TGraphicControl::WndProc(message);
    }
}

} // namespace orvel
