// The drift of TCustomOrvelscreen between transitions.

#include "transitions/pan_zoom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/random.h"
#include "base/tick.h"
#include "gfx/raster.h"
#include "transitions/orvelscreen.h"
#include "ui/event_loop.h"
#include "ui/timer.h"

namespace orvel {

ZoomWindow DriftWindow(int width, int height, double t, double dx, double dy) {
    t = std::clamp(t, 0.0, 1.0);
    const double zoom = 1.0 + (kDriftEndZoom - 1.0) * t;
    ZoomWindow w;
    w.width = width / zoom;
    w.height = height / zoom;
    w.left = (width - w.width) * (1.0 + dx) / 2;
    w.top = (height - w.height) * (1.0 + dy) / 2;
    return w;
}

std::uint32_t TCustomOrvelscreen::DriftPeriodMs() const {
    return std::max<std::uint32_t>(FDelay, kDriftShortestPeriodMs);
}

namespace {

// Lays a caption over frame at `box`: each channel value p becomes
// ink + keep * p / 255, rounded, where ink is the caption drawn over black and
// keep what it lets through of white. In 16-bit steps, so the loop vectorises:
// v / 255 for v < 65536 is (v + 1 + (v >> 8)) >> 8.
void layOver(Bitmap& frame, const TRect& box, const Bitmap& ink, const Bitmap& keep) {
    const TRect r = Intersect(box, frame.bounds());
    if (r.IsEmpty()) return;
    const int from = 3 * (r.Left - box.Left), count = 3 * r.Width();
    for (int y = r.Top; y < r.Bottom; ++y) {
        std::uint8_t* out = frame.row(y) + 3 * r.Left;
        const std::uint8_t* a = ink.row(y - box.Top) + from;
        const std::uint8_t* k = keep.row(y - box.Top) + from;
        for (int i = 0; i < count; ++i) {
            const auto v = std::uint16_t(k[i] * out[i] + 127);
            out[i] = std::uint8_t(a[i] + (std::uint16_t(v + 1 + (v >> 8)) >> 8));
        }
    }
}

} // namespace

void TCustomOrvelscreen::StartDrift() {
    if (FScreenBitmap->empty()) return;
    FDriftSource = *FScreenBitmap;
    FDriftCaptionInk.clear();
    FDriftCaptionKeep.clear();
    // A frame that ended on Picture with a caption composed into it drifts
    // without the caption, which is laid over each frame where it stands.
    const bool endedOnPicture = !FReverse || ReverseEndsOnPicture;
    if (FCaption && FCaption->pictureVersion == FPictureVersion && endedOnPicture &&
        FDriftSource.width() == FPicture->width() && FDriftSource.height() == FPicture->height()) {
        const CaptionRecord& caption = *FCaption;
        FDriftCaptionBox = caption.box;
        const TRect under = Intersect(caption.box, FDriftSource.bounds());
        draw(FDriftSource, under.Left, under.Top, caption.under);
        const TPoint at{caption.origin.X - caption.box.Left, caption.origin.Y - caption.box.Top};
        for (const auto& [layer, colour] : {std::pair{&FDriftCaptionInk, rgb(0, 0, 0)},
                                            std::pair{&FDriftCaptionKeep, rgb(255, 255, 255)}}) {
            *layer = Bitmap(caption.box.Width(), caption.box.Height(), colour);
            DrawCaptionText(*layer, at, caption.font, caption.text, caption.outline);
        }
        // Over white the caption shows ink + keep: what it lets through.
        for (int y = 0; y < FDriftCaptionKeep.height(); ++y) {
            std::uint8_t* keep = FDriftCaptionKeep.row(y);
            const std::uint8_t* ink = FDriftCaptionInk.row(y);
            for (int i = 0; i < 3 * FDriftCaptionKeep.width(); ++i)
                keep[i] = std::uint8_t(std::max(0, keep[i] - ink[i]));
        }
    }
    const double angle = Generator(FDriftSeed)(360) * std::numbers::pi / 180;
    FDriftX = std::cos(angle);
    FDriftY = std::sin(angle);
    EventLoop& loop = EventLoop::Main();
    FDriftStart = FDriftHeldAt = loop.Now();
    if (!FDriftTimer) {
        FDriftTimer = std::make_unique<TTimer>(loop);
        FDriftTimer->OnTimer = [this] { DriftStep(); };
    }
    FDriftTimer->SetInterval(DriftPeriodMs());
    FDriftTimer->SetEnabled(!FDriftHeld);
}

void TCustomOrvelscreen::DriftStep() {
    Bitmap& frame = *FScreenBitmap;
    if (FDriftSource.width() != frame.width() || FDriftSource.height() != frame.height()) {
        StopDrift(); // the frame was replaced under the drift
        return;
    }
    const std::uint32_t elapsed = TickDiff(EventLoop::Main().Now(), FDriftStart);
    const double t = PanZoomMs == 0 ? 1.0 : std::min(1.0, double(elapsed) / PanZoomMs);
    ZoomBilinear(FDriftSource, DriftWindow(frame.width(), frame.height(), t, FDriftX, FDriftY),
                 frame);
    if (!FDriftCaptionInk.empty())
        layOver(frame, FDriftCaptionBox, FDriftCaptionInk, FDriftCaptionKeep);
    InvalidatePictureRect(frame.bounds());
    if (!FPainting) Update();
    if (t >= 1.0) StopDrift(); // holds on the last frame
}

void TCustomOrvelscreen::HoldDrift(bool hold) {
    if (hold == FDriftHeld) return;
    FDriftHeld = hold;
    const std::uint32_t now = EventLoop::Main().Now();
    if (hold) {
        FDriftHeldAt = now;
    } else {
        FDriftStart += TickDiff(now, FDriftHeldAt);
    }
    if (FDriftTimer) FDriftTimer->SetEnabled(!hold && Drifting());
}

void TCustomOrvelscreen::StopDrift() {
    if (FDriftTimer) FDriftTimer->SetEnabled(false);
    FDriftSource.clear();
    FDriftCaptionInk.clear();
    FDriftCaptionKeep.clear();
}

} // namespace orvel
