#pragma once

#include "gfx/bitmap.h"
#include "gfx/region.h"

namespace orvel {

// Canvas operations on 24-bit bitmaps. Every routine cuts its destination off
// at the bitmap's edges and at the bitmap's clip region (see ClipScope);
// nothing outside them is ever written.

// Fills rectangle r of dst with colour c.
void fillRect(Bitmap& dst, const TRect& r, TColor c);
inline void fill(Bitmap& dst, TColor c) {
    fillRect(dst, dst.bounds(), c);
}

// Draws src unscaled with its top-left corner at (x, y).
void draw(Bitmap& dst, int x, int y, const Bitmap& src);

// Stretch copy with nearest-pixel sampling: the source rectangle s of src is
// scaled into the destination rectangle d of dst, each axis on its own.
// Sampling rule: destination column i (0-based inside d) takes the source
// column whose span holds the centre of i, s.Left + floor((i + 1/2) * sw / dw);
// rows likewise. A d with Right < Left (or Bottom < Top) covers the normalized
// rectangle and draws the source mirrored left to right (or upside down);
// mirrorX / mirrorY request the same for a normal d. Destination pixels whose
// sample falls outside src are left alone. An empty s or d draws nothing.
void stretchCopy(Bitmap& dst, const TRect& d, const Bitmap& src, const TRect& s,
                 bool mirrorX = false, bool mirrorY = false);

// Draws src at (x, y) blended by alpha (width x height bytes, 0 transparent,
// 255 opaque).
void drawWithAlpha(Bitmap& dst, int x, int y, const Bitmap& src, const std::uint8_t* alpha);

// Restricts every raster routine on a bitmap to a region for the scope's
// lifetime; the previous clip comes back when the scope ends. The region
// must outlive the scope.
class ClipScope {
  public:
    ClipScope(Bitmap& target, const Region& clip);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

  private:
    Bitmap& target_;
    const Region* previous_;
    Region combined_; // the clip in force when scopes nest
};

// Draws src at (x, y) through a region, without touching dst's own clip.
void drawClipped(Bitmap& dst, int x, int y, const Bitmap& src, const Region& clip);

} // namespace orvel
