// The drift of TCustomOrvelscreen between transitions.

#include "transitions/pan_zoom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/event_loop.h"
#include "platform/random.h"
#include "platform/tick.h"
#include "platform/timer.h"
#include "transitions/orvelscreen.h"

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

void TCustomOrvelscreen::StartDrift() {
    if (FScreenBitmap->empty()) return;
    FDriftSource = *FScreenBitmap;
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
}

} // namespace orvel
