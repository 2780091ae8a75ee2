#pragma once
// Scaling that keeps a photograph smooth: where an axis shrinks, each
// destination pixel is the average of the source area it covers (a box
// filter), so fine lines and noise do not alias; where an axis grows, each
// destination pixel interpolates linearly between the two nearest source pixel
// centres (bilinear, edges clamped); an axis that keeps its length is copied.
// Each axis is handled on its own, each byte of a pixel on its own.
//
// This is for pictures shown at a new size. The transition styles' stretch
// copies keep their nearest-pixel sampling (stretchCopy in raster.h).

#include "gfx/bitmap.h"
#include "gfx/rect.h"

#include <cstddef>
#include <cstdint>

namespace orvel {

// Rows of pixels in memory: `width` pixels of `bytesPerPixel` bytes each
// (1 to 4), rows `stride` bytes apart from the top row down.
template <class Byte> struct PixelRowsOf {
    Byte* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    int bytesPerPixel = Bitmap::kBytesPerPixel;
};
using PixelRows = PixelRowsOf<const std::uint8_t>;
using MutablePixelRows = PixelRowsOf<std::uint8_t>;

// Scales all of src into all of dst. Both must have the same bytesPerPixel;
// an empty source or destination draws nothing. Results are exact to the
// rounding of the last bit: a uniform picture stays uniform, and an average
// that is a whole number comes out as that number.
void smoothScale(PixelRows src, MutablePixelRows dst);

// The same, writing only the pixels of dst inside `window`: each comes out
// as the whole scaling would make it. For filling parts of a picture.
void smoothScale(PixelRows src, MutablePixelRows dst, const TRect& window);

// The same for whole bitmaps: all of src into all of dst, whatever dst's clip.
void smoothScale(const Bitmap& src, Bitmap& dst);

} // namespace orvel
