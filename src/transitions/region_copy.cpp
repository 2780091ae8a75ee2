#include "transitions/region_copy.h"

#include <algorithm>
#include <cstring>

namespace orvel {
namespace {

// A comb row is hundreds of spans of fifteen bytes; copying short spans with
// two overlapping fixed-size moves keeps them from costing a library call each.
inline void CopySpan(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    if (n >= 16 && n <= 32) {
        std::uint8_t head[16], tail[16];
        std::memcpy(head, from, 16);
        std::memcpy(tail, from + n - 16, 16);
        std::memcpy(to, head, 16);
        std::memcpy(to + n - 16, tail, 16);
    } else if (n >= 8 && n < 16) {
        std::uint8_t head[8], tail[8];
        std::memcpy(head, from, 8);
        std::memcpy(tail, from + n - 8, 8);
        std::memcpy(to, head, 8);
        std::memcpy(to + n - 8, tail, 8);
    } else {
        std::memcpy(to, from, n);
    }
}

} // namespace

void CopyThroughRegion(Bitmap& screen, const Bitmap& picture, const Region& region) {
    const int w = std::min(screen.width(), picture.width()),
              h = std::min(screen.height(), picture.height());
    for (const Region::Band& band : region.bands()) {
        const int top = std::max(band.top, 0), bottom = std::min(band.bottom, h);
        if (top >= bottom) continue;
        const auto spans = region.spans(band);
        for (int y = top; y < bottom; ++y) {
            std::uint8_t* out = screen.row(y);
            const std::uint8_t* in = picture.row(y);
            for (const Region::Span& s : spans) {
                const int left = std::max(s.left, 0), right = std::min(s.right, w);
                if (left < right)
                    CopySpan(out + 3 * left, in + 3 * left, std::size_t(right - left) * 3);
            }
        }
    }
}

} // namespace orvel
