#include "gfx/orientation.h"

#include <algorithm>
#include <cstring>

namespace orvel {

namespace {

// Rows of output that one pass of a turning orientation fills together: the
// pixels they take from one stored row lie side by side, so each stored
// cache line is read once per pass instead of once per output row.
constexpr int kBand = 16;

template <int Bpp> void copyPixel(std::uint8_t* to, const std::uint8_t* from) {
    std::memcpy(to, from, Bpp);
}

// Orientations 1 to 4: each output row is one stored row, read forwards or
// backwards.
template <int Bpp>
void orientRows(const std::uint8_t* src, int srcStride, int w, int h, std::uint8_t* dst,
                int dstStride, bool mirror, bool flip) {
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* from = src + std::ptrdiff_t(flip ? h - 1 - y : y) * srcStride;
        std::uint8_t* to = dst + std::ptrdiff_t(y) * dstStride;
        if (!mirror) {
            std::memcpy(to, from, std::size_t(w) * Bpp);
            continue;
        }
        for (int x = 0; x < w; ++x)
            copyPixel<Bpp>(to + x * Bpp, from + (w - 1 - x) * Bpp);
    }
}

// Orientations 5 to 8: output (x, y) is stored (column of y, row of x), with
// the stored column running backwards when `backColumns` and the stored row
// when `backRows`. The output is h wide and w high.
template <int Bpp>
void orientTurned(const std::uint8_t* src, int srcStride, int w, int h, std::uint8_t* dst,
                  int dstStride, bool backColumns, bool backRows) {
    const int step = backColumns ? -Bpp : Bpp;
    for (int y0 = 0; y0 < w; y0 += kBand) {
        const int band = std::min(kBand, w - y0);
        const int firstColumn = backColumns ? w - 1 - y0 : y0;
        for (int x = 0; x < h; ++x) {
            const int row = backRows ? h - 1 - x : x;
            const std::uint8_t* from = src + std::ptrdiff_t(row) * srcStride + firstColumn * Bpp;
            std::uint8_t* to = dst + std::ptrdiff_t(y0) * dstStride + x * Bpp;
            for (int i = 0; i < band; ++i, from += step, to += dstStride)
                copyPixel<Bpp>(to, from);
        }
    }
}

template <int Bpp>
void orient(const std::uint8_t* src, int srcStride, int w, int h, std::uint8_t* dst, int dstStride,
            Orientation orientation) {
    switch (orientation) {
    case Orientation::Mirrored:
        return orientRows<Bpp>(src, srcStride, w, h, dst, dstStride, true, false);
    case Orientation::HalfTurn:
        return orientRows<Bpp>(src, srcStride, w, h, dst, dstStride, true, true);
    case Orientation::Flipped:
        return orientRows<Bpp>(src, srcStride, w, h, dst, dstStride, false, true);
    case Orientation::Transposed:
        return orientTurned<Bpp>(src, srcStride, w, h, dst, dstStride, false, false);
    case Orientation::QuarterClockwise:
        return orientTurned<Bpp>(src, srcStride, w, h, dst, dstStride, false, true);
    case Orientation::Transversed:
        return orientTurned<Bpp>(src, srcStride, w, h, dst, dstStride, true, true);
    case Orientation::QuarterAnticlockwise:
        return orientTurned<Bpp>(src, srcStride, w, h, dst, dstStride, true, false);
    default:
        return orientRows<Bpp>(src, srcStride, w, h, dst, dstStride, false, false);
    }
}

} // namespace

void orientPixels(const std::uint8_t* src, int srcStride, int width, int height, int bytesPerPixel,
                  std::uint8_t* dst, int dstStride, Orientation orientation) {
    if (width <= 0 || height <= 0) return;
    if (bytesPerPixel == 1)
        orient<1>(src, srcStride, width, height, dst, dstStride, orientation);
    else
        orient<Bitmap::kBytesPerPixel>(src, srcStride, width, height, dst, dstStride, orientation);
}

Bitmap orientedBitmap(const Bitmap& stored, Orientation orientation) {
    const bool swap = orientationSwapsAxes(orientation);
    const int w = stored.width(), h = stored.height();
    Bitmap upright = Bitmap::uninitialized(swap ? h : w, swap ? w : h);
    orientPixels(stored.data(), stored.stride(), w, h, Bitmap::kBytesPerPixel, upright.data(),
                 upright.stride(), orientation);
    return upright;
}

} // namespace orvel
