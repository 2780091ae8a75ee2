#include "transitions/region_copy.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef ORVEL_X86
#include <immintrin.h>
#endif

namespace orvel {
namespace {

// Whether a band's rows are drawn gap by gap, with the library copy's speed on
// each piece, rather than chosen byte by byte through a mask of the band. A
// row of a dozen or two spans (a grid of wedges) is drawn faster gap by gap
// than through a mask built for it alone; the tall bands of dissolve squares
// share one mask over many rows, and combs have hundreds of spans a row.
bool GapByGap(const Region::Band& band) {
    return band.count <= (band.bottom - band.top >= 8 ? 8u : 24u);
}

// Sets n > 0 bytes to 0xFF with fixed-size, possibly overlapping stores: mask
// spans are mostly a handful of pixels, too short to pay for a library call.
inline void FillSpan(std::uint8_t* to, std::size_t n) {
    std::uint8_t ones[32];
    std::memset(ones, 0xFF, sizeof ones);
    if (n >= 32) {
        for (std::size_t i = 0; i + 32 < n; i += 32)
            std::memcpy(to + i, ones, 32);
        std::memcpy(to + n - 32, ones, 32);
    } else if (n >= 16) {
        std::memcpy(to, ones, 16);
        std::memcpy(to + n - 16, ones, 16);
    } else if (n >= 8) {
        std::memcpy(to, ones, 8);
        std::memcpy(to + n - 8, ones, 8);
    } else if (n >= 4) {
        std::memcpy(to, ones, 4);
        std::memcpy(to + n - 4, ones, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = 0xFF;
    }
}

// Sets the bytes of spans cut to [0, w) to 0xFF.
void MarkSpans(std::uint8_t* mask, std::span<const Region::Span> spans, int w) {
    for (const Region::Span& s : spans) {
        const int left = std::max(s.left, 0), right = std::min(s.right, w);
        if (left < right) FillSpan(mask + 3 * left, std::size_t(right - left) * 3);
    }
}

// Each path chooses a prefix of the bytes and returns its length; the byte
// loop does the rest, fewer than a word.
using SelectPath = std::size_t (*)(std::uint8_t* out, const std::uint8_t* background,
                                   const std::uint8_t* picture, const std::uint8_t* mask,
                                   std::size_t n);

std::size_t SelectNone(std::uint8_t*, const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                       std::size_t) {
    return 0;
}

std::size_t SelectWords(std::uint8_t* out, const std::uint8_t* background,
                        const std::uint8_t* picture, const std::uint8_t* mask, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t b, p, m;
        std::memcpy(&b, background + i, 8);
        std::memcpy(&p, picture + i, 8);
        std::memcpy(&m, mask + i, 8);
        b = (b & ~m) | (p & m);
        std::memcpy(out + i, &b, 8);
    }
    return i;
}

#ifdef ORVEL_X86
__attribute__((target("avx2"))) std::size_t SelectAvx2(std::uint8_t* out,
                                                       const std::uint8_t* background,
                                                       const std::uint8_t* picture,
                                                       const std::uint8_t* mask, std::size_t n) {
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(background + i));
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picture + i));
        const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(b, p, m));
    }
    return i + SelectWords(out + i, background + i, picture + i, mask + i, n - i);
}
#endif

SelectPath PathFor(ProcessorUnit unit) {
    switch (kSelectUnits.Narrow(unit)) {
#ifdef ORVEL_X86
    case ProcessorUnit::Avx2:
        return SelectAvx2;
#endif
    case ProcessorUnit::Words:
        return SelectWords;
    default:
        return SelectNone;
    }
}

} // namespace

void SelectBytesDirect(std::uint8_t* out, const std::uint8_t* background,
                       const std::uint8_t* picture, const std::uint8_t* mask, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = mask[i] ? picture[i] : background[i];
}

void SelectBytes(std::uint8_t* out, const std::uint8_t* background, const std::uint8_t* picture,
                 const std::uint8_t* mask, std::size_t n, ProcessorUnit unit) {
    const std::size_t i = PathFor(unit)(out, background, picture, mask, n);
    SelectBytesDirect(out + i, background + i, picture + i, mask + i, n - i);
}

void ComposeThroughRegion(Bitmap& screen, const Bitmap& background, const Bitmap& picture,
                          const Region& region, ProcessorUnit unit) {
    assert(background.width() == screen.width() && background.height() == screen.height());
    const bool lay = &background != &screen;
    const int w = std::min(screen.width(), picture.width()),
              h = std::min(screen.height(), picture.height());
    const std::size_t rowBytes = std::size_t(screen.width()) * 3;
    const std::size_t pictureBytes = std::size_t(std::max(w, 0)) * 3;
    const auto& bands = region.bands();
    auto band = bands.begin();
    // The mask holds the spans of the last band drawn through it.
    std::vector<std::uint8_t> mask;
    const Region::Band* marked = nullptr;
    for (int y = 0; y < screen.height(); ++y) {
        std::uint8_t* out = screen.row(y);
        while (band != bands.end() && band->bottom <= y)
            ++band;
        const bool inBand = band != bands.end() && band->top <= y && y < h;
        if (!inBand) {
            if (lay) std::memcpy(out, background.row(y), rowBytes);
            continue;
        }
        const auto spans = region.spans(*band);
        const std::uint8_t* in = picture.row(y);
        if (lay && GapByGap(*band)) {
            // Few long spans: the gaps come from the background, so each byte is
            // written once.
            const std::uint8_t* back = background.row(y);
            int x = 0;
            for (const Region::Span& s : spans) {
                const int left = std::clamp(s.left, 0, w), right = std::clamp(s.right, left, w);
                if (left > x) std::memcpy(out + 3 * x, back + 3 * x, std::size_t(left - x) * 3);
                if (right > left)
                    std::memcpy(out + 3 * left, in + 3 * left, std::size_t(right - left) * 3);
                x = std::max(x, right);
            }
            if (std::size_t(x) * 3 < rowBytes)
                std::memcpy(out + 3 * x, back + 3 * x, rowBytes - std::size_t(x) * 3);
            continue;
        }
        // Many short spans: every byte of the row is chosen through the mask.
        if (marked != &*band) {
            // Clearing the row in one go costs less than clearing a band's spans.
            mask.assign(pictureBytes, 0);
            MarkSpans(mask.data(), spans, w);
            marked = &*band;
        }
        const std::uint8_t* back = lay ? background.row(y) : out;
        SelectBytes(out, back, in, mask.data(), pictureBytes, unit);
        if (lay && pictureBytes < rowBytes)
            std::memcpy(out + pictureBytes, back + pictureBytes, rowBytes - pictureBytes);
    }
}

} // namespace orvel
