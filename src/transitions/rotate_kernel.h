#pragma once
// Pixel kernel of the swing-in styles: the incoming picture turned by an angle
// about a pivot, drawn over the frame. Frame pixel (k, r) takes picture pixel
// (round(dx cos t - dy sin t) + cx, round(dx sin t + dy cos t) + cy), with
// dx = k - cx, dy = r - cy and rounding half to even; a source outside the
// picture leaves the frame pixel as it was.

#include <cstddef>
#include <cstdint>

namespace orvel {

struct RotateTarget {
    std::uint8_t* screen; // frame rows, three bytes a pixel
    std::ptrdiff_t screenStride;
    const std::uint8_t* picture; // incoming picture, same size
    std::ptrdiff_t pictureStride;
    int width, height;
};

// The formula as written, pixel by pixel; the reference for the fast path.
void RotateDirect(const RotateTarget& t, int cx, int cy, double theta);

// The same pixels: each row is first clipped to the run of columns whose source
// lies inside the picture (both source coordinates are monotonic along a row
// for angles of a quarter turn or less), and the run is then walked with a
// branch-free rounding. Angles outside [0, pi/2] take the direct path.
void Rotate(const RotateTarget& t, int cx, int cy, double theta);

} // namespace orvel
