#pragma once
// Pixel kernel of the swing-in styles: the incoming picture turned by an angle
// about a pivot, drawn over the frame. Frame pixel (k, r) takes picture pixel
// (round(dx cos t - dy sin t) + cx, round(dx sin t + dy cos t) + cy), with
// dx = k - cx, dy = r - cy and rounding half to even; a source outside the
// picture leaves the frame pixel as it was.

#include <cstddef>
#include <cstdint>

#include "base/processor_unit.h"

namespace orvel {

struct RotateTarget {
    std::uint8_t* screen; // frame rows, three bytes a pixel
    std::ptrdiff_t screenStride;
    const std::uint8_t* picture; // incoming picture, same size
    std::ptrdiff_t pictureStride;
    int width, height;
};

// Units the fast path can be held to, narrowest first; each is tested
// against the formula on a processor that has it.
inline constexpr ProcessorUnits kRotateUnits{ProcessorUnit::Scalar, ProcessorUnit::Avx2,
                                             ProcessorUnit::Avx512Vbmi};

// The formula as written, pixel by pixel, drawn over the frame as it is; the
// reference for the fast path.
void RotateDirect(const RotateTarget& t, int cx, int cy, double theta);

// The same pixels over a background of the frame's size, each frame byte written
// once: background bytes outside the row's run of columns whose source lies
// inside the picture, the turned picture inside it. A background that is the
// frame itself is left alone outside the run. Frames over 2048 pixels wide are
// drawn in strips of columns, each down the whole frame.
//
// The run is found by bisection (both source coordinates are monotonic along a
// row for angles of a quarter turn or less) and walked several pixels at a time
// with the widest vector unit the processor has; the source coordinates are
// the same double operations as the formula's, never fused, so they round to
// the same integers. Angles outside [0, pi/2] take the direct path. A unit
// wider than the processor has is narrowed to what it has.
void Rotate(const RotateTarget& t, const std::uint8_t* background, std::ptrdiff_t backgroundStride,
            int cx, int cy, double theta, ProcessorUnit unit = kRotateUnits.Widest());

} // namespace orvel
