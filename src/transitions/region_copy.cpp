#include "transitions/region_copy.h"

#include <algorithm>
#include <cassert>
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

void CopySpans(std::uint8_t* out, const std::uint8_t* in, std::span<const Region::Span> spans,
               int w) {
    for (const Region::Span& s : spans) {
        const int left = std::max(s.left, 0), right = std::min(s.right, w);
        if (left < right) CopySpan(out + 3 * left, in + 3 * left, std::size_t(right - left) * 3);
    }
}

// Up to this many spans a row is drawn gap by gap rather than laid whole first.
constexpr std::size_t kFewSpans = 8;

} // namespace

void CopyThroughRegion(Bitmap& screen, const Bitmap& source, const Region& region) {
    const int w = std::min(screen.width(), source.width()),
              h = std::min(screen.height(), source.height());
    for (const Region::Band& band : region.bands()) {
        const int top = std::max(band.top, 0), bottom = std::min(band.bottom, h);
        if (top >= bottom) continue;
        const auto spans = region.spans(band);
        for (int y = top; y < bottom; ++y)
            CopySpans(screen.row(y), source.row(y), spans, w);
    }
}

void ComposeThroughRegion(Bitmap& screen, const Bitmap& background, const Bitmap& picture,
                          const Region& region) {
    assert(background.width() == screen.width() && background.height() == screen.height());
    const bool lay = &background != &screen;
    const int w = std::min(screen.width(), picture.width()),
              h = std::min(screen.height(), picture.height());
    const std::size_t rowBytes = std::size_t(screen.width()) * 3;
    const auto& bands = region.bands();
    auto band = bands.begin();
    for (int y = 0; y < screen.height(); ++y) {
        std::uint8_t* out = screen.row(y);
        while (band != bands.end() && band->bottom <= y) ++band;
        const bool inBand = band != bands.end() && band->top <= y && y < h;
        if (!inBand) {
            if (lay) std::memcpy(out, background.row(y), rowBytes);
            continue;
        }
        const auto spans = region.spans(*band);
        const std::uint8_t* in = picture.row(y);
        if (lay && spans.size() <= kFewSpans) {
            // Few long spans: the gaps come from the background, so each byte is
            // written once.
            const std::uint8_t* back = background.row(y);
            int x = 0;
            for (const Region::Span& s : spans) {
                const int left = std::clamp(s.left, 0, w), right = std::clamp(s.right, left, w);
                if (left > x) std::memcpy(out + 3 * x, back + 3 * x, std::size_t(left - x) * 3);
                if (right > left) std::memcpy(out + 3 * left, in + 3 * left, std::size_t(right - left) * 3);
                x = std::max(x, right);
            }
            if (std::size_t(x) * 3 < rowBytes) std::memcpy(out + 3 * x, back + 3 * x, rowBytes - std::size_t(x) * 3);
            continue;
        }
        // Many short spans: the row is laid whole while it is in the cache, and
        // the spans go over it.
        if (lay) std::memcpy(out, background.row(y), rowBytes);
        CopySpans(out, in, spans, w);
    }
}

} // namespace orvel
