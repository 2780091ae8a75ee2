/*
 * Blends two byte arrays by a percentage p in 0..100, each output byte being
 * background*(100-p)/100 + picture*p/100 with each term rounded down. BlendBytes copies one input
 * outright at 0 and 100. Otherwise it turns both divisions into multiply-and-shift factors, lets
 * the path chosen for the processor unit blend as long a prefix as it can, and finishes the rest
 * with the scalar loop. BlendBytesDirect gives the same bytes with plain division.
 */
#include "transitions/blend_kernel.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#ifdef ORVEL_X86
#include <immintrin.h>
#endif

namespace orvel {
namespace {

// Multiplier m with (c * m) >> 16 == c * k div 100 for every byte c; fits 16
// bits for k in 1..99, the only values the vector paths see.
constexpr std::uint32_t QuotientMultiplier(int k) {
    // Rounds 65536*k/100 up. For k = 50 this gives 32768, and c = 255 gives (255*32768)>>16 = 127,
    // which is 255*50/100.
    return (static_cast<std::uint32_t>(k) * 65536u + 99u) / 100u;
}

// keep and take are the multipliers for 100-p and p. Every path reads both arrays and writes out
// at the same offsets, up to count.
struct Blend {
    std::uint8_t* out;
    const std::uint8_t* background;
    const std::uint8_t* picture;
    std::size_t count;
    std::uint32_t keep, take;
};

// Each path blends a prefix of the bytes and returns its length; the scalar
// loop does the rest.
using BlendPath = std::size_t (*)(const Blend&);

void BlendScalar(const Blend& b, std::size_t from) {
    // For p = 30, background 200 and picture 100: keep 45876 and take 19661 give 140 + 30 = 170,
    // the same as 200*70/100 + 100*30/100.
    for (std::size_t i = from; i < b.count; ++i)
        b.out[i] = static_cast<std::uint8_t>(((b.background[i] * b.keep) >> 16) +
                                             ((b.picture[i] * b.take) >> 16));
}

// Returning 0 leaves every byte to the scalar loop.
std::size_t NoVector(const Blend&) {
    return 0;
}

#ifdef ORVEL_X86
// Even bytes are masked into 16-bit lanes, odd bytes shifted down into them, so
// each quotient is one high multiply and the result is put back with one shift.
std::size_t BlendSse2(const Blend& b) {
    const __m128i low = _mm_set1_epi16(0x00ff);
    // Multipliers above 32767 wrap to negative shorts, but _mm_mulhi_epu16 reads the lanes as
    // unsigned, so the bits are what count.
    const __m128i mk = _mm_set1_epi16(static_cast<short>(b.keep));
    const __m128i mt = _mm_set1_epi16(static_cast<short>(b.take));
    std::size_t i = 0;
    // Loads and stores are unaligned. The last count % 16 bytes are left to the scalar loop.
    for (; i + 16 <= b.count; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.background + i));
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.picture + i));
        const __m128i even = _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(c, low), mk),
                                           _mm_mulhi_epu16(_mm_and_si128(n, low), mt));
        const __m128i odd = _mm_add_epi16(_mm_mulhi_epu16(_mm_srli_epi16(c, 8), mk),
                                          _mm_mulhi_epu16(_mm_srli_epi16(n, 8), mt));
        // Each lane's sum is at most 255, because the two rounded-down terms add up to no more
        // than a byte. The even result therefore keeps its high byte zero, and the OR cannot
        // overlap the shifted odd bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b.out + i),
                         _mm_or_si128(even, _mm_slli_epi16(odd, 8)));
    }
    return i;
}

__attribute__((target("avx2"))) std::size_t BlendAvx2(const Blend& b) {
    const __m256i low = _mm256_set1_epi16(0x00ff);
    const __m256i mk = _mm256_set1_epi16(static_cast<short>(b.keep));
    const __m256i mt = _mm256_set1_epi16(static_cast<short>(b.take));
    std::size_t i = 0;
    for (; i + 32 <= b.count; i += 32) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.background + i));
        const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.picture + i));
        const __m256i even = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(c, low), mk),
                                              _mm256_mulhi_epu16(_mm256_and_si256(n, low), mt));
        const __m256i odd = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_srli_epi16(c, 8), mk),
                                             _mm256_mulhi_epu16(_mm256_srli_epi16(n, 8), mt));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(b.out + i),
                            _mm256_or_si256(even, _mm256_slli_epi16(odd, 8)));
    }
    return i;
}

#define ORVEL_WIDE_TARGET __attribute__((target("avx512f,avx512bw")))

ORVEL_WIDE_TARGET inline __m512i Blend64(__m512i c, __m512i n, __m512i keep, __m512i take) {
    const __m512i low = _mm512_set1_epi16(0x00ff);
    const __m512i even = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(c, low), keep),
                                          _mm512_mulhi_epu16(_mm512_and_si512(n, low), take));
    const __m512i odd = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_srli_epi16(c, 8), keep),
                                         _mm512_mulhi_epu16(_mm512_srli_epi16(n, 8), take));
    return _mm512_or_si512(even, _mm512_slli_epi16(odd, 8));
}

// Masked loads and stores take the end of the bytes, so this path leaves
// nothing to the scalar loop; only the end, as masked stores are slow.
ORVEL_WIDE_TARGET std::size_t BlendAvx512(const Blend& b) {
    const __m512i keep = _mm512_set1_epi16(static_cast<short>(b.keep));
    const __m512i take = _mm512_set1_epi16(static_cast<short>(b.take));
    std::size_t i = 0;
    for (; i + 64 <= b.count; i += 64)
        _mm512_storeu_si512(b.out + i, Blend64(_mm512_loadu_si512(b.background + i),
                                               _mm512_loadu_si512(b.picture + i), keep, take));
    if (i < b.count) {
        // Here count - i is 1..63, so the shift stays within the 64-bit mask. The masked-off lanes
        // load as zero and are never stored.
        const __mmask64 live = (__mmask64{1} << (b.count - i)) - 1;
        _mm512_mask_storeu_epi8(b.out + i, live,
                                Blend64(_mm512_maskz_loadu_epi8(live, b.background + i),
                                        _mm512_maskz_loadu_epi8(live, b.picture + i), keep, take));
    }
    return b.count;
}
#endif

BlendPath PathFor(ProcessorUnit unit) {
    // The unit is narrowed to one that has a blend path. Outside x86 builds every unit falls to
    // NoVector.
    switch (kBlendUnits.Narrow(unit)) {
#ifdef ORVEL_X86
    case ProcessorUnit::Avx512:
        return BlendAvx512;
    case ProcessorUnit::Avx2:
        return BlendAvx2;
    case ProcessorUnit::Sse2:
        return BlendSse2;
#endif
    default:
        return NoVector;
    }
}

} // namespace

void BlendBytesDirect(std::uint8_t* out, const std::uint8_t* background,
                      const std::uint8_t* picture, std::size_t count, int p) {
    // Division by 100 on each term keeps this as the reference result for the multiplier paths.
    assert(p >= 0 && p <= 100);
    for (std::size_t i = 0; i < count; ++i)
        out[i] =
            static_cast<std::uint8_t>((background[i] * (100 - p)) / 100 + (picture[i] * p) / 100);
}

void BlendBytes(std::uint8_t* out, const std::uint8_t* background, const std::uint8_t* picture,
                std::size_t count, int p, ProcessorUnit unit) {
    assert(p >= 0 && p <= 100);
    // A multiplier for 100 would be 65536, which does not fit a 16-bit lane, so both ends are
    // plain copies. The copy is skipped when out already is that input.
    if (p == 0 || p == 100) {
        const std::uint8_t* from = p == 0 ? background : picture;
        if (from != out && count > 0) std::memcpy(out, from, count);
        return;
    }
    const Blend b{
        out, background, picture, count, QuotientMultiplier(100 - p), QuotientMultiplier(p)};
    // The path's returned length is where the scalar loop starts.
    BlendScalar(b, PathFor(unit)(b));
}

} // namespace orvel
