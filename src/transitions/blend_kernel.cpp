#include "transitions/blend_kernel.h"

#include <cassert>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVEL_BLEND_X86 1
#endif

namespace orvel {
namespace {

// Multiplier m with (c * m) >> 16 == c * k div 100 for every byte c; fits 16
// bits for k in 1..99, the only values the vector paths see.
constexpr std::uint32_t QuotientMultiplier(int k) {
    return (static_cast<std::uint32_t>(k) * 65536u + 99u) / 100u;
}

void BlendScalar(std::uint8_t* screen, const std::uint8_t* picture, std::size_t count,
                 std::uint32_t keep, std::uint32_t take) {
    for (std::size_t i = 0; i < count; ++i)
        screen[i] =
            static_cast<std::uint8_t>(((screen[i] * keep) >> 16) + ((picture[i] * take) >> 16));
}

#ifdef ORVEL_BLEND_X86
// Even bytes are masked into 16-bit lanes, odd bytes shifted down into them, so
// each quotient is one high multiply and the result is put back with one shift.
std::size_t BlendSse2(std::uint8_t* screen, const std::uint8_t* picture, std::size_t count,
                      std::uint32_t keep, std::uint32_t take) {
    const __m128i low = _mm_set1_epi16(0x00ff);
    const __m128i mk = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i mt = _mm_set1_epi16(static_cast<short>(take));
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(screen + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + i));
        __m128i even = _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(a, low), mk),
                                     _mm_mulhi_epu16(_mm_and_si128(b, low), mt));
        __m128i odd = _mm_add_epi16(_mm_mulhi_epu16(_mm_srli_epi16(a, 8), mk),
                                    _mm_mulhi_epu16(_mm_srli_epi16(b, 8), mt));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(screen + i),
                         _mm_or_si128(even, _mm_slli_epi16(odd, 8)));
    }
    return i;
}

__attribute__((target("avx2"))) std::size_t BlendAvx2(std::uint8_t* screen,
                                                      const std::uint8_t* picture,
                                                      std::size_t count, std::uint32_t keep,
                                                      std::uint32_t take) {
    const __m256i low = _mm256_set1_epi16(0x00ff);
    const __m256i mk = _mm256_set1_epi16(static_cast<short>(keep));
    const __m256i mt = _mm256_set1_epi16(static_cast<short>(take));
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(screen + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picture + i));
        __m256i even = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(a, low), mk),
                                        _mm256_mulhi_epu16(_mm256_and_si256(b, low), mt));
        __m256i odd = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_srli_epi16(a, 8), mk),
                                       _mm256_mulhi_epu16(_mm256_srli_epi16(b, 8), mt));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(screen + i),
                            _mm256_or_si256(even, _mm256_slli_epi16(odd, 8)));
    }
    return i;
}

std::size_t BlendVector(std::uint8_t* screen, const std::uint8_t* picture, std::size_t count,
                        std::uint32_t keep, std::uint32_t take) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? BlendAvx2(screen, picture, count, keep, take)
                : BlendSse2(screen, picture, count, keep, take);
}
#else
std::size_t BlendVector(std::uint8_t*, const std::uint8_t*, std::size_t, std::uint32_t,
                        std::uint32_t) {
    return 0;
}
#endif

} // namespace

void BlendBytesDirect(std::uint8_t* screen, const std::uint8_t* picture, std::size_t count, int p) {
    assert(p >= 0 && p <= 100);
    for (std::size_t i = 0; i < count; ++i)
        screen[i] =
            static_cast<std::uint8_t>((screen[i] * (100 - p)) / 100 + (picture[i] * p) / 100);
}

void BlendBytes(std::uint8_t* screen, const std::uint8_t* picture, std::size_t count, int p) {
    assert(p >= 0 && p <= 100);
    if (p == 0) return;
    if (p == 100) {
        std::memcpy(screen, picture, count);
        return;
    }
    const std::uint32_t keep = QuotientMultiplier(100 - p), take = QuotientMultiplier(p);
    const std::size_t done = BlendVector(screen, picture, count, keep, take);
    BlendScalar(screen + done, picture + done, count - done, keep, take);
}

} // namespace orvel
