/*
 * Draws, scales, copies and turns the two kinds of decoded picture. BitmapGraphic hands its bitmap
 * straight to the raster routines. AlphaGraphic keeps a colour bitmap and an unpadded alpha plane
 * side by side, so every copy, scale or turn must move both alike.
 */
#include "gfx/graphic.h"

#include "gfx/orientation.h"
#include "gfx/raster.h"

#include <cstring>

namespace orvel {

void BitmapGraphic::drawOnto(Bitmap& dst, int x, int y) const {
    draw(dst, x, y, bitmap_);
}

void BitmapGraphic::stretchOnto(Bitmap& dst, const TRect& d) const {
    stretchCopy(dst, d, bitmap_, bitmap_.bounds());
}

std::unique_ptr<Graphic> BitmapGraphic::clone() const {
    return std::make_unique<BitmapGraphic>(bitmap_);
}

std::unique_ptr<Graphic> BitmapGraphic::oriented(Orientation orientation) const {
    return std::make_unique<BitmapGraphic>(orientedBitmap(bitmap_, orientation));
}

AlphaGraphic::AlphaGraphic(Bitmap colour, std::unique_ptr<std::uint8_t[]> alpha)
    : colour_(std::move(colour)), alpha_(std::move(alpha)) {}

void AlphaGraphic::drawOnto(Bitmap& dst, int x, int y) const {
    drawWithAlpha(dst, x, y, colour_, alpha_.get());
}

void AlphaGraphic::stretchOnto(Bitmap& dst, const TRect& d) const {
    const TRect n = d.Normalized();
    if (n.IsEmpty() || empty()) return;
    // Only an unmirrored rectangle of the picture's own size skips scaling; a reversed d falls
    // through so stretchCopy can mirror it.
    if (n.Width() == width() && n.Height() == height() && d.Right > d.Left && d.Bottom > d.Top) {
        drawOnto(dst, n.Left, n.Top);
        return;
    }
    // Scale colour and alpha alike: the alpha plane rides along as the blue
    // byte of a second bitmap, so both use the same sampling.
    Bitmap alphaPlane(width(), height());
    // The alpha bytes go into the blue byte of a black bitmap, so stretchCopy samples them with
    // the same nearest-pixel mapping as the colour.
    for (int y = 0; y < height(); ++y) {
        std::uint8_t* p = alphaPlane.row(y);
        for (int x = 0; x < width(); ++x)
            p[x * 3] = alpha_[std::size_t(y) * width() + x];
    }
    Bitmap scaled(n.Width(), n.Height());
    Bitmap scaledAlpha(n.Width(), n.Height());
    // d shifted so its normalized corner sits at 0,0 but keeps its direction; e.g. d {10,0,0,5}
    // gives n {0,0,10,5} and local {10,0,0,5}, still mirrored.
    const TRect local{d.Left - n.Left, d.Top - n.Top, d.Right - n.Left, d.Bottom - n.Top};
    stretchCopy(scaled, local, colour_, colour_.bounds());
    stretchCopy(scaledAlpha, local, alphaPlane, alphaPlane.bounds());
    // Read the scaled alpha back out of the blue bytes into an unpadded plane.
    auto a = std::make_unique<std::uint8_t[]>(std::size_t(n.Width()) * n.Height());
    for (int y = 0; y < n.Height(); ++y) {
        const std::uint8_t* p = scaledAlpha.row(y);
        for (int x = 0; x < n.Width(); ++x)
            a[std::size_t(y) * n.Width() + x] = p[x * 3];
    }
    drawWithAlpha(dst, n.Left, n.Top, scaled, a.get());
}

std::unique_ptr<Graphic> AlphaGraphic::clone() const {
    const std::size_t count = std::size_t(width()) * height();
    auto a = std::make_unique<std::uint8_t[]>(count);
    if (count) std::memcpy(a.get(), alpha_.get(), count);
    return std::make_unique<AlphaGraphic>(colour_, std::move(a));
}

std::unique_ptr<Graphic> AlphaGraphic::oriented(Orientation orientation) const {
    const int w = colour_.width(), h = colour_.height();
    auto alpha = std::make_unique<std::uint8_t[]>(std::size_t(w) * h);
    // The alpha plane has 1 byte per pixel and no padding: its source stride is w and its upright
    // stride the upright width, e.g. h for a quarter turn.
    const int uprightWidth = orientationSwapsAxes(orientation) ? h : w;
    orientPixels(alpha_.get(), w, w, h, 1, alpha.get(), uprightWidth, orientation);
    return std::make_unique<AlphaGraphic>(orientedBitmap(colour_, orientation), std::move(alpha));
}

} // namespace orvel
