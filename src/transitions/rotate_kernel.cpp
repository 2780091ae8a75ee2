#include "transitions/rotate_kernel.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace orvel {
namespace {

// Adding and removing 1.5 * 2^52 rounds a double of magnitude below 2^51 to an
// integer, half to even, in the default rounding mode; the low 32 bits of the
// sum's representation are that integer.
constexpr double kRoundMagic = 6755399441055744.0;

inline std::int32_t RoundEven(double v) {
    const double shifted = v + kRoundMagic;
    std::int64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<std::int32_t>(bits);
}

struct Turn {
    double c, s;
    int cx, cy;
    // Source of frame pixel (k, r); the same expressions as the direct formula.
    int SourceX(int k, double dyS) const {
        return RoundEven(static_cast<double>(k - cx) * c - dyS) + cx;
    }
    int SourceY(int k, double dyC) const {
        return RoundEven(static_cast<double>(k - cx) * s + dyC) + cy;
    }
};

inline void CopyPixel(std::uint8_t* to, const std::uint8_t* from) {
    std::memcpy(to, from, 3);
}

// First k in [lo, hi) with pred(k), pred being false then true along the row.
template <class Pred> int FirstTrue(int lo, int hi, Pred pred) {
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

void RotateDirect(const RotateTarget& t, int cx, int cy, double theta) {
    const double c = std::cos(theta), s = std::sin(theta);
    for (int r = 0; r < t.height; ++r) {
        std::uint8_t* row = t.screen + r * t.screenStride;
        for (int k = 0; k < t.width; ++k) {
            const double dx = k - cx, dy = r - cy;
            const int sx = static_cast<int>(std::nearbyint(dx * c - dy * s)) + cx;
            const int sy = static_cast<int>(std::nearbyint(dx * s + dy * c)) + cy;
            if (sx >= 0 && sx < t.width && sy >= 0 && sy < t.height)
                CopyPixel(row + 3 * k, t.picture + sy * t.pictureStride + 3 * sx);
        }
    }
}

void Rotate(const RotateTarget& t, int cx, int cy, double theta) {
    if (!(theta >= 0.0 && theta <= std::numbers::pi / 2)) return RotateDirect(t, cx, cy, theta);
    const Turn turn{std::cos(theta), std::sin(theta), cx, cy};
    const int w = t.width, h = t.height;
    for (int r = 0; r < h; ++r) {
        const double dy = r - cy;
        const double dyS = dy * turn.s, dyC = dy * turn.c;
        // With cos and sin both non-negative, the source x and y never fall as k
        // grows, so the columns with an inside source form one run.
        const int k0 = std::max(FirstTrue(0, w, [&](int k) { return turn.SourceX(k, dyS) >= 0; }),
                                FirstTrue(0, w, [&](int k) { return turn.SourceY(k, dyC) >= 0; }));
        const int k1 = std::min(FirstTrue(0, w, [&](int k) { return turn.SourceX(k, dyS) >= w; }),
                                FirstTrue(0, w, [&](int k) { return turn.SourceY(k, dyC) >= h; }));
        std::uint8_t* out = t.screen + r * t.screenStride + 3 * std::ptrdiff_t{k0};
        for (int k = k0; k < k1; ++k, out += 3) {
            const int sx = turn.SourceX(k, dyS), sy = turn.SourceY(k, dyC);
            CopyPixel(out, t.picture + sy * t.pictureStride + 3 * sx);
        }
    }
}

} // namespace orvel
