/*
 * Resamples rows of 3-byte pixels, destination pixel i copying the three bytes at in + offsets[i].
 * The constructor plans once how rows are drawn: AVX-512 VBMI blocks of 64 output bytes permuted
 * out of a 128-, 192- or 256-byte source window, SSSE3 pieces of up to five pixels shuffled out of
 * 16 source bytes, or a scalar gather. readable bounds how far past in the source may be read, and
 * loads that would pass it fall back to byte copies. With pairing on, draw holds one row back to
 * draw with the next, so flush() must run before the output is used.
 */
#include "gfx/row_resampler.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#ifdef ORVEL_X86
#include <immintrin.h>
#endif

namespace orvel {

namespace {

// A destination this big (a 3840 by 2160 frame is 24 MiB) does not stay in
// the processor's cache between frames.
constexpr std::size_t kUncachedBytes = std::size_t{16} << 20;

#ifdef ORVEL_X86
#define ORVEL_SHUFFLE_TARGET __attribute__((target("ssse3")))
#define ORVEL_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// One block's 64 bytes from its window of Window source bytes (128, 192 or
// 256). An index's bit 7 picks the bytes beyond the first 128.
template <int Window>
ORVEL_WIDE_TARGET inline __m512i PermuteWindow(const std::uint8_t* window, __m512i order) {
    // The first 128 bytes are indexed by each index's low seven bits, the third 64 by the low six,
    // the last 128 by the low seven; bit 7, set for offsets of 128 or more, picks the result. Each
    // call loads all Window bytes.
    const __m512i bytes = _mm512_permutex2var_epi8(_mm512_loadu_si512(window), order,
                                                   _mm512_loadu_si512(window + 64));
    if constexpr (Window == 128) return bytes;
    const __m512i beyond =
        Window == 192
            ? _mm512_maskz_permutexvar_epi8(~0ull, order, _mm512_loadu_si512(window + 128))
            : _mm512_permutex2var_epi8(_mm512_loadu_si512(window + 128), order,
                                       _mm512_loadu_si512(window + 192));
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(order), bytes, beyond);
}
#endif

} // namespace

void ResampleRowDirect(std::uint8_t* out, const std::uint8_t* in, const int* offsets, int count) {
    // Byte i is channel i % 3 of pixel i / 3: byte 4 is channel 1 read from offsets[1] + 1.
    for (int i = 0; i < 3 * count; ++i)
        out[i] = in[offsets[i / 3] + i % 3];
}

RowResampler::RowResampler(const Rows& rows, ProcessorUnit unit)
    : offsets_(rows.offsets), count_(rows.count) {
    if (count_ <= 0) return;
    const auto [lowest, highest] = std::minmax_element(offsets_, offsets_ + count_);
    highest_ = *highest;
    unit = kResampleUnits.Narrow(unit);
    // Whole cache lines go straight to memory where the caller reads none
    // back: no line is fetched only to be overwritten.
    stream_ = (rows.wholeRows || rows.destinationBytes >= kUncachedBytes) && !rows.readBack;
    // A squeeze to under about half the width spreads a block over more than
    // 128 source bytes, one to under a quarter over more than 256.
    if (unit == ProcessorUnit::Avx512Vbmi) {
        // Blocks are laid out against the first output row's address modulo 64; smaller windows
        // are tried first, and a failed plan's partial state is cleared before the next try.
        const int phase = int(reinterpret_cast<std::uintptr_t>(rows.firstOut) & 63);
        for (const int window : {128, 192, 256}) {
            window_ = window;
            if (planBlocks(phase)) {
                unit_ = unit;
                // Pairing is kept to unstreamed output and to offset tables whose sampled bytes
                // span less than a source row.
                pair_ = !stream_ && *highest - *lowest + 3 < rows.sourceRowBytes;
                return;
            }
            blocks_.clear();
            reach_ = 0;
            masks_.clear();
        }
    }
    if (unit >= ProcessorUnit::Ssse3) {
        planPieces();
        // Pieces of one or two pixels gain nothing over a plain gather.
        if (std::size_t(count_) >= 3 * pieces_.size()) {
            unit_ = ProcessorUnit::Ssse3;
            return;
        }
        pieces_.clear();
        masks_.clear();
    }
}

RowResampler::~RowResampler() {
    assert(!waiting_.out && "a row was left waiting: flush() before the rows are used");
}

bool RowResampler::planBlocks(int phase) {
    const int total = 3 * count_;
    // lead_ is the bytes before the output's next 64-byte boundary: phase 10 gives 54, phase 0
    // none.
    lead_ = std::min((64 - phase) & 63, total);
    // A short block up to the first cache line, whole lines, a short block
    // after the last whole line.
    auto add = [&](int at, int bytes) {
        int lo = offsets_[at / 3] + at % 3, hi = lo;
        for (int i = at; i < at + bytes; ++i) {
            const int source = offsets_[i / 3] + i % 3;
            lo = std::min(lo, source), hi = std::max(hi, source);
        }
        // Mask bytes hold distances from lo and must index inside the window. reach_ is the
        // furthest byte any window load touches.
        if (hi - lo >= window_) return false;
        blocks_.push_back({lo, at, bytes});
        reach_ = std::max(reach_, lo + window_);
        masks_.resize(masks_.size() + 64);
        std::uint8_t* mask = masks_.data() + masks_.size() - 64;
        for (int i = 0; i < bytes; ++i)
            mask[i] = std::uint8_t(offsets_[(at + i) / 3] + (at + i) % 3 - lo);
        return true;
    };
    if (lead_ > 0 && !add(0, lead_)) return false;
    int at = lead_;
    for (; at + 64 <= total; at += 64)
        if (!add(at, 64)) return false;
    if (at < total && !add(at, total - at)) return false;
    // A row of fewer bytes than the window is refused: 40 pixels (120 bytes) fail all three
    // windows.
    return total >= window_;
}

void RowResampler::planPieces() {
    for (int i = 0; i < count_;) {
        // Pixels join while lowest offset to highest offset + 3 fits in 16 bytes, five at most;
        // offsets 0,6,12,18 give a piece of three, as 18 would need 21 bytes.
        int lo = offsets_[i], hi = offsets_[i], k = 1;
        while (k < 5 && i + k < count_) {
            const int nlo = std::min(lo, offsets_[i + k]), nhi = std::max(hi, offsets_[i + k]);
            if (nhi + 3 - nlo > 16) break;
            lo = nlo, hi = nhi, ++k;
        }
        pieces_.push_back({lo, k});
        // Mask bytes left at 0x80 make the shuffle write zero; later pieces rewrite those output
        // bytes.
        masks_.resize(masks_.size() + 16, 0x80);
        std::uint8_t* mask = masks_.data() + masks_.size() - 16;
        for (int j = 0; j < k; ++j)
            for (int c = 0; c < 3; ++c)
                mask[3 * j + c] = std::uint8_t(offsets_[i + j] - lo + c);
        i += k;
    }
}

void RowResampler::draw(std::uint8_t* out, const std::uint8_t* in, std::int64_t readable) {
    if (!pair_) return apply(out, in, readable);
    if (!waiting_.out) {
        waiting_ = {out, in, readable};
        return;
    }
    // Both rows are bounded by the smaller readable.
    applyPair(waiting_.out, waiting_.in, out, in, std::min(readable, waiting_.readable));
    waiting_.out = nullptr;
}

void RowResampler::drawPart(std::uint8_t* out, const std::uint8_t* in, int first, int count,
                            std::int64_t readable) {
    // The waiting row is drawn first so rows come out in call order.
    flush();
    gather(out, in, first, count, readable);
}

void RowResampler::flush() {
    if (waiting_.out) apply(waiting_.out, waiting_.in, waiting_.readable);
    waiting_.out = nullptr;
}

void RowResampler::apply(std::uint8_t* out, const std::uint8_t* in, std::int64_t readable) const {
    switch (unit_) {
#ifdef ORVEL_X86
    case ProcessorUnit::Avx512Vbmi:
        return applyBlocks(out, in, readable);
    case ProcessorUnit::Ssse3:
        return applyPieces(out, in, readable);
#endif
    default:
        return gather(out, in, 0, count_, readable);
    }
}

void RowResampler::gather(std::uint8_t* out, const std::uint8_t* in, int first, int count,
                          std::int64_t readable) const {
    const int* offset = offsets_ + first;
    int x = 0;
    // Whole four-byte moves, each fourth byte overwritten by the next pixel,
    // while the source has a byte to spare after every sample.
    if (highest_ + 4 <= readable)
        for (; x + 1 < count; ++x, out += 3)
            std::memcpy(out, in + *offset++, 4);
    for (; x < count; ++x, out += 3) {
        const std::uint8_t* p = in + *offset++;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
    }
}

void RowResampler::copyBytes(std::uint8_t* out, const std::uint8_t* in, int from, int to) const {
    for (int i = from; i < to; ++i)
        out[i] = in[offsets_[i / 3] + i % 3];
}

#ifdef ORVEL_X86
ORVEL_SHUFFLE_TARGET void RowResampler::applyPieces(std::uint8_t* out, const std::uint8_t* in,
                                                    std::int64_t readable) const {
    const int total = 3 * count_;
    int at = 0;
    const std::uint8_t* mask = masks_.data();
    for (const Piece& piece : pieces_) {
        // Each store writes sixteen bytes; the bytes past the piece are
        // written again by the pieces after it.
        if (at + 16 <= total && piece.source + 16 <= readable) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + piece.source));
            const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_shuffle_epi8(bytes, order));
        } else {
            copyBytes(out, in, at, at + 3 * piece.pixels);
        }
        at += 3 * piece.pixels;
        mask += 16;
    }
}

template <int Window, bool Lines>
ORVEL_WIDE_TARGET void RowResampler::permuteBlocks(std::uint8_t* out,
                                                   const std::uint8_t* in) const {
    const std::uint8_t* mask = masks_.data();
    for (const Block& block : blocks_) {
        const __m512i bytes = PermuteWindow<Window>(in + block.source, _mm512_loadu_si512(mask));
        if (block.bytes < 64)
            _mm512_mask_storeu_epi8(out + block.at, ~0ull >> (64 - block.bytes), bytes);
        else if constexpr (Lines)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(out + block.at), bytes);
        else
            _mm512_storeu_si512(out + block.at, bytes);
        mask += 64;
    }
    // The fence orders the streamed lines before any store made after it.
    if constexpr (Lines) _mm_sfence();
}

ORVEL_WIDE_TARGET void RowResampler::applyBlocks(std::uint8_t* out, const std::uint8_t* in,
                                                 std::int64_t readable) const {
    // A row whose lines start where the plan put them; others are stored
    // through the cache.
    const bool lines = stream_ && ((reinterpret_cast<std::uintptr_t>(out) + lead_) & 63) == 0;
    if (reach_ <= readable) {
        // Every row but the picture's last few: no window to check.
        switch (window_) {
        case 128:
            return lines ? permuteBlocks<128, true>(out, in) : permuteBlocks<128, false>(out, in);
        case 192:
            return lines ? permuteBlocks<192, true>(out, in) : permuteBlocks<192, false>(out, in);
        default:
            return lines ? permuteBlocks<256, true>(out, in) : permuteBlocks<256, false>(out, in);
        }
    }
    const std::uint8_t* mask = masks_.data();
    for (const Block& block : blocks_) {
        // Each block checks its own window here and goes byte by byte if it would read past
        // readable.
        if (block.source + window_ <= readable) {
            const std::uint8_t* window = in + block.source;
            const __m512i order = _mm512_loadu_si512(mask);
            const __m512i bytes = window_ == 128   ? PermuteWindow<128>(window, order)
                                  : window_ == 192 ? PermuteWindow<192>(window, order)
                                                   : PermuteWindow<256>(window, order);
            _mm512_mask_storeu_epi8(out + block.at, ~0ull >> (64 - block.bytes), bytes);
        } else {
            copyBytes(out, in, block.at, block.at + block.bytes);
        }
        mask += 64;
    }
}

template <int Window>
ORVEL_WIDE_TARGET void RowResampler::permutePair(std::uint8_t* out0, const std::uint8_t* in0,
                                                 std::uint8_t* out1,
                                                 const std::uint8_t* in1) const {
    const std::uint8_t* mask = masks_.data();
    for (const Block& block : blocks_) {
        const __m512i order = _mm512_loadu_si512(mask);
        const __m512i a = PermuteWindow<Window>(in0 + block.source, order);
        const __m512i b = PermuteWindow<Window>(in1 + block.source, order);
        if (block.bytes < 64) {
            _mm512_mask_storeu_epi8(out0 + block.at, ~0ull >> (64 - block.bytes), a);
            _mm512_mask_storeu_epi8(out1 + block.at, ~0ull >> (64 - block.bytes), b);
        } else {
            _mm512_storeu_si512(out0 + block.at, a);
            _mm512_storeu_si512(out1 + block.at, b);
        }
        mask += 64;
    }
}
#endif

void RowResampler::applyPair(std::uint8_t* out0, const std::uint8_t* in0, std::uint8_t* out1,
                             const std::uint8_t* in1, std::int64_t readable) const {
    // Only blocks are drawn in pairs, and only where no window needs checking.
    if (reach_ > readable) {
        apply(out0, in0, readable);
        apply(out1, in1, readable);
        return;
    }
#ifdef ORVEL_X86
    switch (window_) {
    case 128:
        return permutePair<128>(out0, in0, out1, in1);
    case 192:
        return permutePair<192>(out0, in0, out1, in1);
    default:
        return permutePair<256>(out0, in0, out1, in1);
    }
#endif
}

} // namespace orvel
