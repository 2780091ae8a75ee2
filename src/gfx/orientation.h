#pragma once
// Turning a decoded picture upright by its orientation (numbered as EXIF
// orientation, 1..8; see PictureMetadata).

#include "gfx/bitmap.h"

#include <cstdint>

namespace orvel {

// True for the orientations whose upright picture swaps width and height.
constexpr bool orientationSwapsAxes(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// Lays the stored pixels of `src` (width x height pixels of `bytesPerPixel`
// bytes, rows `srcStride` bytes apart) into `dst` upright; `dst` holds the
// upright size (height x width for orientations 5 to 8). Values outside 2..8
// copy the pixels as they are.
void orientPixels(const std::uint8_t* src, int srcStride, int width, int height, int bytesPerPixel,
                  std::uint8_t* dst, int dstStride, int orientation);

// The bitmap upright; orientation 1 (or a value outside 1..8) copies it.
Bitmap orientedBitmap(const Bitmap& stored, int orientation);

} // namespace orvel
