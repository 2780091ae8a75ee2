/*
 * Resamples rows of three-byte pixels through a column table with SSSE3 byte shuffles. The
 * constructor cuts the table into pieces of up to five output pixels whose samples lie in one
 * 16-byte source window, each with its own shuffle mask. apply walks the pieces in table order and
 * does one load, shuffle and store each, copying pixel by pixel where a load or store would leave
 * the row.
 */
#include "platform/row_resampler.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVEL_ROW_SHUFFLE 1
#endif

namespace orvel {

namespace {

#ifdef ORVEL_ROW_SHUFFLE
bool hasShuffle() {
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    return ssse3;
}
// Rows are only resampled where the processor has the shuffle (usable()).
#define ORVEL_SHUFFLE_TARGET __attribute__((target("ssse3")))
#else
bool hasShuffle() {
    return false;
}
#define ORVEL_SHUFFLE_TARGET
#endif

} // namespace

RowResampler::RowResampler(const int* offsets, int count) : offsets_(offsets), count_(count) {
    if (!hasShuffle()) return;
    for (int i = 0; i < count;) {
        int lo = offsets[i], hi = offsets[i], k = 1;
        while (k < 5 && i + k < count) {
            const int nlo = std::min(lo, offsets[i + k]), nhi = std::max(hi, offsets[i + k]);
            // The window must hold every sample's three bytes. Offsets 0, 3, 6, 9 and 12 span 12 +
            // 3 - 0 = 15 bytes and make one piece of five pixels, while 0 and 15 would need 18
            // bytes and are split.
            if (nhi + 3 - nlo > 16) break;
            lo = nlo, hi = nhi, ++k;
        }
        Piece piece{lo, k, {}};
        // Mask bytes left at 0x80 make the shuffle write zero there.
        std::memset(piece.mask, 0x80, sizeof piece.mask);
        for (int j = 0; j < k; ++j)
            for (int c = 0; c < 3; ++c)
                piece.mask[3 * j + c] = std::uint8_t(offsets[i + j] - lo + c);
        pieces_.push_back(piece);
        i += k;
    }
    // Pieces of one or two pixels gain nothing over a plain gather.
    usable_ = std::size_t(count) >= 3 * pieces_.size();
}

ORVEL_SHUFFLE_TARGET void RowResampler::apply(std::uint8_t* out, const std::uint8_t* in,
                                              std::int64_t readable) const {
    const std::int64_t total = std::int64_t(count_) * 3;
    std::int64_t at = 0;
    int index = 0;
    for (const Piece& piece : pieces_) {
        // Each store writes sixteen bytes; the bytes past the piece are
        // written again by the pieces after it.
        if (at + 16 <= total && piece.source + 16 <= readable) {
#ifdef ORVEL_ROW_SHUFFLE
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + piece.source));
            const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(piece.mask));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_shuffle_epi8(bytes, order));
#endif
        } else {
            // The tail piece, or a piece whose window passes readable, is copied pixel by pixel
            // from the table.
            for (int j = 0; j < piece.pixels; ++j)
                std::memcpy(out + at + 3 * j, in + offsets_[index + j], 3);
        }
        at += 3 * piece.pixels;
        index += piece.pixels;
    }
}

} // namespace orvel
