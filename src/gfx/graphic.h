#pragma once

#include "gfx/bitmap.h"
#include "gfx/orientation.h"

#include <memory>

namespace orvel {

// A decoded picture held by TPicture: a plain bitmap, or an image with
// per-pixel transparency (icons, PNG with alpha).
class Graphic {
  public:
    virtual ~Graphic() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    bool empty() const { return width() <= 0 || height() <= 0; }
    // Draws unscaled at (x, y); transparent pixels leave dst as it was.
    virtual void drawOnto(Bitmap& dst, int x, int y) const = 0;
    // Scales into d with nearest-pixel sampling.
    virtual void stretchOnto(Bitmap& dst, const TRect& d) const = 0;
    virtual std::unique_ptr<Graphic> clone() const = 0;
    // A copy turned upright by an orientation (1..8, see PictureMetadata).
    virtual std::unique_ptr<Graphic> oriented(Orientation orientation) const = 0;
    // True when drawing may leave some destination pixels showing through.
    virtual bool transparent() const { return false; }
};

class BitmapGraphic final : public Graphic {
  public:
    BitmapGraphic() = default;
    explicit BitmapGraphic(Bitmap b) : bitmap_(std::move(b)) {}
    int width() const override { return bitmap_.width(); }
    int height() const override { return bitmap_.height(); }
    void drawOnto(Bitmap& dst, int x, int y) const override;
    void stretchOnto(Bitmap& dst, const TRect& d) const override;
    std::unique_ptr<Graphic> clone() const override;
    std::unique_ptr<Graphic> oriented(Orientation orientation) const override;
    Bitmap& bitmap() { return bitmap_; }
    const Bitmap& bitmap() const { return bitmap_; }

  private:
    Bitmap bitmap_;
};

// Colour pixels plus one alpha byte per pixel (0 transparent, 255 opaque),
// blended over the destination when drawn.
class AlphaGraphic final : public Graphic {
  public:
    AlphaGraphic(Bitmap colour, std::unique_ptr<std::uint8_t[]> alpha);
    int width() const override { return colour_.width(); }
    int height() const override { return colour_.height(); }
    void drawOnto(Bitmap& dst, int x, int y) const override;
    void stretchOnto(Bitmap& dst, const TRect& d) const override;
    std::unique_ptr<Graphic> clone() const override;
    std::unique_ptr<Graphic> oriented(Orientation orientation) const override;
    bool transparent() const override { return true; }
    const Bitmap& colour() const { return colour_; }
    const std::uint8_t* alpha() const { return alpha_.get(); } // width x height, no padding
    std::uint8_t alphaAt(int x, int y) const {
        return alpha_[std::size_t(y) * colour_.width() + x];
    }

  private:
    Bitmap colour_;
    std::unique_ptr<std::uint8_t[]> alpha_; // width x height, no padding
};

} // namespace orvel
