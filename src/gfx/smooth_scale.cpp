#include "gfx/smooth_scale.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace orvel {

namespace {

// Weights are fixed point with 16 fraction bits and sum to exactly kOne, so a
// uniform picture stays uniform. Rows between the two passes keep 8 fraction
// bits; the second pass's sums stay below 2^32.
constexpr int kWeightBits = 16;
constexpr std::uint32_t kOne = 1u << kWeightBits;
constexpr int kResultShift = 8 + kWeightBits;

// How one axis maps: destination index i reads `taps` source indices from
// first[i] on, with weights[i * taps + t].
struct AxisTaps {
    int taps = 1;
    std::vector<int> first;
    std::vector<std::uint32_t> weights;
};

// Exact integer shares of one destination pixel (summing to total) become
// weights summing to kOne; rounding's remainder goes to the largest share.
void normalise(std::uint32_t* w, const std::int64_t* share, int count, std::int64_t total) {
    std::uint32_t sum = 0;
    int largest = 0;
    for (int t = 0; t < count; ++t) {
        w[t] = std::uint32_t((share[t] * kOne + total / 2) / total);
        sum += w[t];
        if (share[t] > share[largest]) largest = t;
    }
    w[largest] += kOne - sum;
}

// Places one destination pixel's shares, moving its first index back where
// the fixed number of taps would reach past the source's end.
void place(AxisTaps& a, int i, int first, const std::int64_t* share, int count, int n,
           std::int64_t total) {
    const int shift = std::max(0, first + a.taps - n);
    a.first[std::size_t(i)] = first - shift;
    normalise(&a.weights[std::size_t(i) * a.taps + shift], share, count, total);
}

// n source pixels into m: a box where m < n, bilinear where m > n.
AxisTaps tapsFor(int n, int m) {
    AxisTaps a;
    if (m == n) {
        a.first.resize(std::size_t(m));
        for (int i = 0; i < m; ++i)
            a.first[std::size_t(i)] = i;
        a.weights.assign(std::size_t(m), kOne);
        return a;
    }
    a.taps = m < n ? std::min(n, (n + m - 1) / m + 1) : std::min(n, 2);
    a.first.resize(std::size_t(m));
    a.weights.assign(std::size_t(m) * std::size_t(a.taps), 0);
    std::vector<std::int64_t> share(std::size_t(a.taps) + 1);
    for (int i = 0; i < m; ++i) {
        if (m < n) {
            // Measured in m-ths of a source pixel, destination pixel i covers
            // [i n, (i + 1) n) and source pixel j covers [j m, (j + 1) m).
            const std::int64_t lo = std::int64_t(i) * n, hi = lo + n;
            const int j0 = int(lo / m), j1 = int((hi + m - 1) / m);
            for (int j = j0; j < j1; ++j)
                share[std::size_t(j - j0)] = std::min<std::int64_t>(std::int64_t(j + 1) * m, hi) -
                                             std::max<std::int64_t>(std::int64_t(j) * m, lo);
            place(a, i, j0, share.data(), j1 - j0, n, n);
        } else {
            // Pixel i's centre sits at source position ((2i + 1) n - m) / 2m,
            // counted from the first source pixel's centre; clamped at the ends.
            const std::int64_t at = std::int64_t(2 * i + 1) * n - m, period = 2 * std::int64_t(m);
            int j = at < 0 ? 0 : int(at / period);
            std::int64_t frac = at < 0 ? 0 : at - j * period;
            if (j >= n - 1) {
                j = n - 1;
                frac = 0;
            }
            share[0] = period - frac;
            share[1] = frac;
            place(a, i, j, share.data(), frac == 0 ? 1 : 2, n, period);
        }
    }
    return a;
}

// The two passes: bytes in, 8.8 fixed point out for the first; 8.8 in, bytes
// out for the second. Sums stay below 2^32 either way.
template <class In> struct Pass;
template <> struct Pass<std::uint8_t> {
    using Out = std::uint16_t;
    static constexpr int kShift = 8;
};
template <> struct Pass<std::uint16_t> {
    using Out = std::uint8_t;
    static constexpr int kShift = kResultShift;
};
template <class In> constexpr std::uint32_t kHalf = 1u << (Pass<In>::kShift - 1);

// One row through the horizontal taps of destination pixels i0 .. i1 - 1.
// Taps > 0 fixes the count at compile time for the common short filters.
template <int Bpp, int Taps, class In>
void scaleRow(const In* in, typename Pass<In>::Out* out, const AxisTaps& x, int i0, int i1) {
    const int taps = Taps > 0 ? Taps : x.taps;
    const std::uint32_t* w = x.weights.data() + std::size_t(i0) * taps;
    const int* first = x.first.data();
    for (int i = i0; i < i1; ++i, w += taps, out += Bpp) {
        const In* s = in + std::size_t(first[i]) * Bpp;
        std::uint32_t acc[Bpp];
        for (int c = 0; c < Bpp; ++c)
            acc[c] = kHalf<In>;
        for (int t = 0; t < taps; ++t, s += Bpp)
            for (int c = 0; c < Bpp; ++c)
                acc[c] += w[t] * s[c];
        for (int c = 0; c < Bpp; ++c)
            out[c] = typename Pass<In>::Out(acc[c] >> Pass<In>::kShift);
    }
}

template <int Bpp, class In>
void scaleRowTaps(const In* in, typename Pass<In>::Out* out, const AxisTaps& x, int i0, int i1) {
    switch (x.taps) {
    case 1:
        return scaleRow<Bpp, 1>(in, out, x, i0, i1);
    case 2:
        return scaleRow<Bpp, 2>(in, out, x, i0, i1);
    case 3:
        return scaleRow<Bpp, 3>(in, out, x, i0, i1);
    case 4:
        return scaleRow<Bpp, 4>(in, out, x, i0, i1);
    default:
        return scaleRow<Bpp, 0>(in, out, x, i0, i1);
    }
}

template <class In>
void scaleRowAny(int bpp, const In* in, typename Pass<In>::Out* out, const AxisTaps& x, int i0,
                 int i1) {
    switch (bpp) {
    case 1:
        return scaleRowTaps<1>(in, out, x, i0, i1);
    case 2:
        return scaleRowTaps<2>(in, out, x, i0, i1);
    case 3:
        return scaleRowTaps<3>(in, out, x, i0, i1);
    default:
        return scaleRowTaps<4>(in, out, x, i0, i1);
    }
}

// One row from `taps` rows through the vertical weights: all sums in one pass
// where the count is small, else accumulated row by row in acc.
template <int Taps, class In>
void combineRows(const In* const* rows, const std::uint32_t* w, typename Pass<In>::Out* out,
                 std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t sum = kHalf<In>;
        for (int t = 0; t < Taps; ++t)
            sum += w[t] * rows[t][k];
        out[k] = typename Pass<In>::Out(sum >> Pass<In>::kShift);
    }
}

template <class In>
void combineRowsAny(const In* const* rows, const std::uint32_t* w, int taps,
                    typename Pass<In>::Out* out, std::size_t count,
                    std::vector<std::uint32_t>& acc) {
    switch (taps) {
    case 1:
        return combineRows<1>(rows, w, out, count);
    case 2:
        return combineRows<2>(rows, w, out, count);
    case 3:
        return combineRows<3>(rows, w, out, count);
    case 4:
        return combineRows<4>(rows, w, out, count);
    default:
        break;
    }
    acc.assign(count, kHalf<In>);
    for (int t = 0; t < taps; ++t) {
        const std::uint32_t wt = w[t];
        const In* row = rows[t];
        if (wt != 0)
            for (std::size_t k = 0; k < count; ++k)
                acc[k] += wt * row[k];
    }
    for (std::size_t k = 0; k < count; ++k)
        out[k] = typename Pass<In>::Out(acc[k] >> Pass<In>::kShift);
}

// The part of the destination a call writes: columns x0 .. x1 - 1 of rows
// y0 .. y1 - 1.
struct Window {
    int x0, x1, y0, y1;
};

// Where rows shrink (or keep their count): each destination row sums its
// source rows at full width first, then scales across. Fewer rows go through
// the costlier horizontal pass than the other way round.
void rowsFirst(PixelRows src, MutablePixelRows dst, const AxisTaps& x, const AxisTaps& y,
               Window win) {
    const int bpp = src.bytesPerPixel;
    std::vector<std::uint16_t> combined(std::size_t(src.width) * std::size_t(bpp));
    std::vector<const std::uint8_t*> rows(std::size_t(y.taps));
    std::vector<std::uint32_t> acc;
    for (int row = win.y0; row < win.y1; ++row) {
        for (int t = 0; t < y.taps; ++t)
            rows[std::size_t(t)] = src.data + (y.first[std::size_t(row)] + t) * src.stride;
        combineRowsAny(rows.data(), &y.weights[std::size_t(row) * y.taps], y.taps, combined.data(),
                       combined.size(), acc);
        scaleRowAny(bpp, combined.data(), dst.data + row * dst.stride + win.x0 * bpp, x, win.x0,
                    win.x1);
    }
}

// Where rows grow: each source row is scaled across once, into a ring of the
// y.taps rows one destination row needs (the window only moves down), and
// destination rows are sums of those.
void acrossFirst(PixelRows src, MutablePixelRows dst, const AxisTaps& x, const AxisTaps& y,
                 Window win) {
    const int bpp = src.bytesPerPixel;
    const std::size_t rowBytes = std::size_t(win.x1 - win.x0) * std::size_t(bpp);
    std::vector<std::uint16_t> ring(std::size_t(y.taps) * rowBytes);
    std::vector<int> held(std::size_t(y.taps), -1);
    std::vector<const std::uint16_t*> rows(std::size_t(y.taps));
    std::vector<std::uint32_t> acc;
    for (int row = win.y0; row < win.y1; ++row) {
        const std::uint32_t* w = &y.weights[std::size_t(row) * y.taps];
        for (int t = 0; t < y.taps; ++t) {
            const int from = y.first[std::size_t(row)] + t;
            const std::size_t slot = std::size_t(from % y.taps);
            std::uint16_t* scaled = &ring[slot * rowBytes];
            // A row of weight 0 adds nothing: any row will do, unscaled.
            if (held[slot] != from && w[t] != 0) {
                scaleRowAny(bpp, src.data + from * src.stride, scaled, x, win.x0, win.x1);
                held[slot] = from;
            }
            rows[std::size_t(t)] = scaled;
        }
        combineRowsAny(rows.data(), w, y.taps, dst.data + row * dst.stride + win.x0 * bpp, rowBytes,
                       acc);
    }
}

} // namespace

void smoothScale(PixelRows src, MutablePixelRows dst) {
    smoothScale(src, dst, {0, 0, dst.width, dst.height});
}

void smoothScale(PixelRows src, MutablePixelRows dst, const TRect& window) {
    assert(src.bytesPerPixel == dst.bytesPerPixel && src.bytesPerPixel >= 1 &&
           src.bytesPerPixel <= 4);
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return;
    const TRect w = Intersect(window, {0, 0, dst.width, dst.height});
    if (w.IsEmpty()) return;
    const Window win{w.Left, w.Right, w.Top, w.Bottom};
    const int bpp = src.bytesPerPixel;
    if (src.width == dst.width && src.height == dst.height) {
        const std::size_t rowBytes = std::size_t(win.x1 - win.x0) * std::size_t(bpp);
        for (int y = win.y0; y < win.y1; ++y)
            std::memcpy(dst.data + y * dst.stride + win.x0 * bpp,
                        src.data + y * src.stride + win.x0 * bpp, rowBytes);
        return;
    }
    const AxisTaps x = tapsFor(src.width, dst.width), y = tapsFor(src.height, dst.height);
    if (dst.height <= src.height)
        rowsFirst(src, dst, x, y, win);
    else
        acrossFirst(src, dst, x, y, win);
}

void smoothScale(const Bitmap& src, Bitmap& dst) {
    smoothScale(PixelRows{src.data(), src.width(), src.height(), src.stride()},
                MutablePixelRows{dst.data(), dst.width(), dst.height(), dst.stride()});
}

} // namespace orvel
