// The drift of the frame shown between transitions.

#include "transitions/pan_zoom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/random.h"
#include "base/tick.h"
#include "gfx/raster.h"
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

PictureDrift::PictureDrift(DriftHost& host, std::uint32_t seed) : host_(host), seed_(seed) {}

PictureDrift::~PictureDrift() = default;

void PictureDrift::Start(std::span<const CaptionRecord> captions, std::uint32_t periodMs) {
    const Bitmap& frame = host_.DriftFrame();
    if (frame.empty()) return;
    source_ = frame;
    captions_.clear();
    for (const CaptionRecord& caption : captions)
        TakeCaption(caption);
    const double angle = Generator(seed_)(360) * std::numbers::pi / 180;
    dx_ = std::cos(angle);
    dy_ = std::sin(angle);
    EventLoop& loop = EventLoop::Main();
    start_ = heldAt_ = loop.Now();
    if (!timer_) {
        timer_ = std::make_unique<TTimer>(loop);
        timer_->OnTimer = [this] { Step(); };
    }
    timer_->SetInterval(periodMs);
    timer_->SetEnabled(!held_);
}

// The source drifts without the caption, which is laid over each frame where
// it stands.
void PictureDrift::TakeCaption(const CaptionRecord& caption) {
    CaptionLayer& layers = captions_.emplace_back();
    layers.box = caption.box;
    const TRect under = Intersect(caption.box, source_.bounds());
    draw(source_, under.Left, under.Top, caption.under);
    const TPoint at{caption.origin.X - caption.box.Left, caption.origin.Y - caption.box.Top};
    for (const auto& [layer, colour] :
         {std::pair{&layers.ink, rgb(0, 0, 0)}, std::pair{&layers.keep, rgb(255, 255, 255)}}) {
        *layer = Bitmap(caption.box.Width(), caption.box.Height(), colour);
        DrawCaptionText(*layer, at, caption.font, caption.text, caption.outline);
    }
    // Over white the caption shows ink + keep: what it lets through.
    for (int y = 0; y < layers.keep.height(); ++y) {
        std::uint8_t* keep = layers.keep.row(y);
        const std::uint8_t* ink = layers.ink.row(y);
        for (int i = 0; i < 3 * layers.keep.width(); ++i)
            keep[i] = std::uint8_t(std::max(0, keep[i] - ink[i]));
    }
}

void PictureDrift::Step() {
    Bitmap& frame = host_.DriftFrame();
    if (source_.width() != frame.width() || source_.height() != frame.height()) {
        Stop(); // the frame was replaced under the drift
        return;
    }
    const std::uint32_t elapsed = TickDiff(EventLoop::Main().Now(), start_);
    const std::uint32_t duration = host_.DriftDurationMs();
    const double t = duration == 0 ? 1.0 : std::min(1.0, double(elapsed) / duration);
    ZoomBilinear(source_, WindowOf(frame, t), frame);
    for (const CaptionLayer& caption : captions_)
        layOver(frame, caption.box, caption.ink, caption.keep);
    host_.DriftFrameDrawn();
    if (t >= 1.0) Stop(); // holds on the last frame
}

void PictureDrift::Hold(bool hold) {
    if (hold == held_) return;
    held_ = hold;
    const std::uint32_t now = EventLoop::Main().Now();
    if (hold) {
        heldAt_ = now;
    } else {
        start_ += TickDiff(now, heldAt_);
    }
    if (timer_) timer_->SetEnabled(!hold && Drifting());
}

void PictureDrift::Stop() {
    if (timer_) timer_->SetEnabled(false);
    source_.clear();
    captions_.clear();
}

} // namespace orvel
