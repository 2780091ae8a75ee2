#pragma once
// Turning a decoded picture upright by its orientation.

#include "gfx/bitmap.h"

#include <cstdint>

namespace orvel {

// How a picture's stored rows map onto the upright picture, numbered as EXIF
// orientation; a number outside 1..8 stands as Upright.
enum class Orientation : std::uint8_t {
    Upright = 1,
    Mirrored = 2,             // left and right exchanged
    HalfTurn = 3,             // turned half round
    Flipped = 4,              // top and bottom exchanged
    Transposed = 5,           // mirrored about the main diagonal
    QuarterClockwise = 6,     // needs a quarter turn clockwise
    Transversed = 7,          // mirrored about the other diagonal
    QuarterAnticlockwise = 8, // needs a quarter turn anticlockwise
};

// True for the orientations whose upright picture swaps width and height.
constexpr bool orientationSwapsAxes(Orientation orientation) {
    return orientation >= Orientation::Transposed &&
           orientation <= Orientation::QuarterAnticlockwise;
}

// Lays the stored pixels of `src` (width x height pixels of `bytesPerPixel`
// bytes, rows `srcStride` bytes apart) into `dst` upright; `dst` holds the
// upright size (height x width where the orientation swaps the axes). Upright
// and numbers outside 1..8 copy the pixels as they are.
void orientPixels(const std::uint8_t* src, int srcStride, int width, int height, int bytesPerPixel,
                  std::uint8_t* dst, int dstStride, Orientation orientation);

// The bitmap upright; Upright (or a number outside 1..8) copies it.
Bitmap orientedBitmap(const Bitmap& stored, Orientation orientation);

} // namespace orvel
