#pragma once
// Bilinear zoom of a part of a picture onto a whole frame: the slow drift of
// a picture standing between transitions.
//
// Fixed point on rows of bytes. Frame pixel (i, j) samples the source at
//   u = x0 + i * sx,  v = y0 + j * sy   (16.16 fixed point, 64-bit)
// with sx = width / W, x0 = left + sx / 2 - 1/2, both rounded to the nearest
// 1/65536 (sy, y0 likewise; W x H is the frame). A coordinate below 0 takes
// source pixel 0 whole; from the last source pixel on, that pixel whole.
// Otherwise the taps are floor(u) and floor(u) + 1 with weight
// f = (u >> 8) & 255 for the second. Each byte is first blended between the
// two source rows, t = (a * (256 - fy) + b * fy + 128) >> 8, and then between
// the two columns of that blended row, (tL * (256 - fx) + tR * fx + 128) >> 8.
// The column taps are worked out once a frame; every row reads them.

#include "base/processor_unit.h"
#include "gfx/bitmap.h"

namespace orvel {

// The part of the source a frame shows, in source pixels: its top-left
// corner and its size. It fills the whole frame.
struct ZoomWindow {
    double left = 0, top = 0, width = 0, height = 0;
};

// Units the fast path can be held to, narrowest first; each is tested
// against the formula on a processor that has it.
inline constexpr ProcessorUnits kZoomUnits{ProcessorUnit::Scalar, ProcessorUnit::Ssse3,
                                           ProcessorUnit::Avx2, ProcessorUnit::Avx512Vbmi};

// The formula as written, pixel by pixel; the reference for the fast path.
void ZoomDirect(const Bitmap& src, const ZoomWindow& window, Bitmap& dst);

// The same pixels, row by row: the two source rows blended once over the
// columns the frame reads, then sampled through the column taps. The AVX-512
// path takes 64 frame bytes at a time from one 128-byte stretch of the
// blended row; the AVX2 path two runs of 8 bytes, each from a 16-byte
// stretch, and the SSSE3 path one such run. A window that shrinks the picture
// to well under its size takes the scalar path. A unit wider than the
// processor has is narrowed to what it has. An empty source or frame, or an
// empty window, draws nothing.
void ZoomBilinear(const Bitmap& src, const ZoomWindow& window, Bitmap& dst,
                  ProcessorUnit unit = kZoomUnits.Widest());

} // namespace orvel
