#include "imaging/fill_screen.h"

#include "gfx/box_blur.h"
#include "gfx/raster.h"
#include "gfx/smooth_scale.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// The backdrop is blurred at 1/kBackdropShrink of the control's size: a
// radius of a couple of grid cells there is some fifty screen pixels wide,
// for the cost of blurring a thumbnail.
constexpr int kBackdropShrink = 16;
constexpr int kBackdropRadius = 2;
constexpr int kBackdropPasses = 3;
// How much of its brightness the backdrop keeps, of 256: dim enough that
// the picture stands out from it.
constexpr int kBackdropLight = 128;

PixelRows rowsOf(const Bitmap& b, const TRect& r) {
    return {b.data() + std::ptrdiff_t(r.Top) * b.stride() + r.Left * Bitmap::kBytesPerPixel,
            r.Width(), r.Height(), b.stride()};
}

MutablePixelRows rowsOf(Bitmap& b) {
    return {b.data(), b.width(), b.height(), b.stride()};
}

// The centred part of a w x h picture with the aspect of `shape`.
TRect centredPart(int w, int h, TSize shape) {
    int cw = w, ch = h;
    if (double(w) * shape.cy > double(h) * shape.cx)
        cw = std::clamp(int(std::lround(double(h) * shape.cx / shape.cy)), 1, w);
    else
        ch = std::clamp(int(std::lround(double(w) * shape.cy / shape.cx)), 1, h);
    return Bounds((w - cw) / 2, (h - ch) / 2, cw, ch);
}

} // namespace

std::optional<CoverCrop> CoverCropFor(TSize stored, TSize control, bool Enlarge) {
    if (stored.cx <= 0 || stored.cy <= 0 || control.cx <= 0 || control.cy <= 0) return std::nullopt;
    CoverCrop crop;
    crop.scale = std::max(double(control.cx) / stored.cx, double(control.cy) / stored.cy);
    if (!Enlarge) crop.scale = std::min(crop.scale, 1.0);
    auto shownAlong = [&crop](int length, int limit) {
        return std::clamp(int(std::lround(length * crop.scale)), 1, limit);
    };
    crop.shown = {shownAlong(stored.cx, control.cx), shownAlong(stored.cy, control.cy)};
    // The source of the shown size, centred; rounding may make it a pixel
    // wider than the picture, which it never exceeds.
    auto sourceAlong = [&crop](int shown, int length) {
        return std::clamp(int(std::lround(shown / crop.scale)), 1, length);
    };
    const int sw = sourceAlong(crop.shown.cx, stored.cx);
    const int sh = sourceAlong(crop.shown.cy, stored.cy);
    crop.source = Bounds((stored.cx - sw) / 2, (stored.cy - sh) / 2, sw, sh);
    return crop;
}

Bitmap CroppedToFill(const Bitmap& picture, const CoverCrop& crop, TSize stored) {
    // The stored picture's crop, in the decoded picture's pixels.
    const double fx = double(picture.width()) / stored.cx;
    const double fy = double(picture.height()) / stored.cy;
    const int left = std::clamp(int(std::lround(crop.source.Left * fx)), 0, picture.width() - 1);
    const int top = std::clamp(int(std::lround(crop.source.Top * fy)), 0, picture.height() - 1);
    const int w = std::clamp(int(std::lround(crop.source.Width() * fx)), 1, picture.width() - left);
    const int h =
        std::clamp(int(std::lround(crop.source.Height() * fy)), 1, picture.height() - top);
    Bitmap out = Bitmap::uninitialized(crop.shown.cx, crop.shown.cy);
    smoothScale(rowsOf(picture, Bounds(left, top, w, h)), rowsOf(out));
    return out;
}

Bitmap OnBlurredBackdrop(const Bitmap& picture, TSize control, TRect& area) {
    const int pw = picture.width(), ph = picture.height();
    area = Bounds((control.cx - pw) / 2, (control.cy - ph) / 2, pw, ph);
    Bitmap small = Bitmap::uninitialized(std::max(1, control.cx / kBackdropShrink),
                                         std::max(1, control.cy / kBackdropShrink));
    smoothScale(rowsOf(picture, centredPart(pw, ph, control)), rowsOf(small));
    boxBlur(rowsOf(small), kBackdropRadius, kBackdropPasses);
    for (int y = 0; y < small.height(); ++y) {
        std::uint8_t* row = small.row(y);
        for (int i = 0; i < small.width() * Bitmap::kBytesPerPixel; ++i)
            row[i] = std::uint8_t(row[i] * kBackdropLight >> 8);
    }
    // Scaled back up only where it shows: the bars round the picture.
    Bitmap out = Bitmap::uninitialized(control.cx, control.cy);
    const TRect bars[] = {
        {0, 0, area.Left, control.cy},
        {area.Right, 0, control.cx, control.cy},
        {area.Left, 0, area.Right, area.Top},
        {area.Left, area.Bottom, area.Right, control.cy},
    };
    for (const TRect& bar : bars)
        smoothScale(rowsOf(small, small.bounds()), rowsOf(out), bar);
    draw(out, area.Left, area.Top, picture);
    return out;
}

} // namespace orvel
