#include "transitions/zoom_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#ifdef ORVEL_X86
// The intrinsics that narrow, widen or permute start from a register the
// headers leave undefined on purpose; GCC takes it for a mistake.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace orvel {
namespace {

// One axis of the window in 16.16 fixed point: sample n is at first + n * step.
struct Axis {
    std::int64_t first, step;
};

Axis AxisOf(double start, double length, int frame) {
    const double step = length / frame;
    return {std::llround((start + step / 2 - 0.5) * 65536.0), std::llround(step * 65536.0)};
}

// The two source taps of a coordinate and the second one's weight in 1/256.
struct Tap {
    int near, far, weight;
};

Tap TapAt(std::int64_t u, int count) {
    if (u < 0) return {0, 0, 0};
    const std::int64_t c = u >> 16;
    if (c >= count - 1) return {count - 1, count - 1, 0};
    return {int(c), int(c) + 1, int((u >> 8) & 255)};
}

inline std::uint8_t Mix(int a, int b, int w) {
    return std::uint8_t((a * (256 - w) + b * w + 128) >> 8);
}

// The column taps of one frame, in bytes of the blended row.
struct Columns {
    std::vector<int> near, far; // byte offsets of each frame pixel's taps
    std::vector<int> weight;
    int from = 0, to = 0; // bytes of the source row any tap reads
};

Columns ColumnsOf(const Axis& x, int frameWidth, int sourceWidth) {
    Columns c;
    c.near.resize(std::size_t(frameWidth));
    c.far.resize(std::size_t(frameWidth));
    c.weight.resize(std::size_t(frameWidth));
    for (int i = 0; i < frameWidth; ++i) {
        const Tap t = TapAt(x.first + i * x.step, sourceWidth);
        c.near[std::size_t(i)] = 3 * t.near;
        c.far[std::size_t(i)] = 3 * t.far;
        c.weight[std::size_t(i)] = t.weight;
    }
    // Taps never go back along a row: the step is positive.
    c.from = c.near.front();
    c.to = c.far.back() + 3;
    return c;
}

void BlendRowsScalar(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, int from,
                     int to, int w) {
    for (int k = from; k < to; ++k)
        out[k] = Mix(a[k], b[k], w);
}

void SampleRowScalar(std::uint8_t* out, const std::uint8_t* blended, const Columns& c) {
    const int n = int(c.near.size());
    for (int i = 0; i < n; ++i, out += 3) {
        const std::uint8_t* l = blended + c.near[std::size_t(i)];
        const std::uint8_t* r = blended + c.far[std::size_t(i)];
        const int w = c.weight[std::size_t(i)];
        out[0] = Mix(l[0], r[0], w);
        out[1] = Mix(l[1], r[1], w);
        out[2] = Mix(l[2], r[2], w);
    }
}

#ifdef ORVEL_X86
// 16 frame bytes of a row, in two halves of 8: each half reads one 16-byte
// window of the blended row, from its `base` on, through a byte shuffle in
// its own lane that widens the bytes to 16 bits as it picks them.
struct HalfChunks {
    alignas(32) std::uint8_t near[32], far[32];
    alignas(32) std::int16_t weight[16];
    int base[2];
};
constexpr int kHalfBytes = 8, kHalfWindow = 16;

// Chunks for every whole 16 bytes of the frame's row, or none when some
// window would be wider than 16 bytes.
std::vector<HalfChunks> HalfChunksOf(const Columns& c) {
    const int bytes = 3 * int(c.near.size());
    std::vector<HalfChunks> chunks(std::size_t(bytes / (2 * kHalfBytes)));
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        HalfChunks& chunk = chunks[k];
        for (int h = 0; h < 2; ++h) {
            const int first = (2 * int(k) + h) * kHalfBytes;
            const int base = chunk.base[h] = c.near[std::size_t(first / 3)];
            for (int m = 0; m < kHalfBytes; ++m) {
                const int b = first + m, pixel = b / 3, channel = b % 3;
                const int near = c.near[std::size_t(pixel)] + channel - base;
                const int far = c.far[std::size_t(pixel)] + channel - base;
                if (far >= kHalfWindow) return {};
                const int at = 16 * h + 2 * m; // the low byte of word m in lane h
                chunk.near[at] = std::uint8_t(near);
                chunk.far[at] = std::uint8_t(far);
                chunk.near[at + 1] = chunk.far[at + 1] = 0x80; // the high byte: zero
                chunk.weight[8 * h + m] = std::int16_t(128 * c.weight[std::size_t(pixel)]);
            }
        }
    }
    return chunks;
}

#define ORVEL_ZOOM_SSSE3 __attribute__((target("ssse3")))

// The formula on 16 bytes, the way Mix64 below does it on 64.
ORVEL_ZOOM_SSSE3 inline __m128i Mix16(__m128i a, __m128i b, __m128i w) {
    const __m128i low = _mm_set1_epi16(0x00ff);
    const __m128i ae = _mm_and_si128(a, low), be = _mm_and_si128(b, low);
    const __m128i ao = _mm_srli_epi16(a, 8), bo = _mm_srli_epi16(b, 8);
    const __m128i re = _mm_add_epi16(ae, _mm_mulhrs_epi16(_mm_sub_epi16(be, ae), w));
    const __m128i ro = _mm_add_epi16(ao, _mm_mulhrs_epi16(_mm_sub_epi16(bo, ao), w));
    return _mm_or_si128(re, _mm_slli_epi16(ro, 8));
}

ORVEL_ZOOM_SSSE3 void BlendRowsSsse3(std::uint8_t* out, const std::uint8_t* a,
                                     const std::uint8_t* b, int from, int to, int weight) {
    const __m128i w = _mm_set1_epi16(short(128 * weight));
    int k = from & ~15;
    for (; k + 16 <= to; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         Mix16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k)), w));
    BlendRowsScalar(out, a, b, k, to, weight);
}

// The bytes after the last whole chunk, one at a time.
void SampleRowTail(std::uint8_t* out, const std::uint8_t* blended, const Columns& c, int at) {
    for (const int bytes = 3 * int(c.near.size()); at < bytes; ++at) {
        const std::size_t pixel = std::size_t(at / 3);
        const int channel = at % 3;
        out[at] =
            Mix(blended[c.near[pixel] + channel], blended[c.far[pixel] + channel], c.weight[pixel]);
    }
}

// The AVX2 chunks a half at a time: 8 frame bytes from one 16-byte window.
ORVEL_ZOOM_SSSE3 void SampleRowSsse3(std::uint8_t* out, const std::uint8_t* blended,
                                     const std::vector<HalfChunks>& chunks, const Columns& c) {
    int at = 0;
    for (const HalfChunks& chunk : chunks) {
        for (int h = 0; h < 2; ++h, at += kHalfBytes) {
            const __m128i window =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(blended + chunk.base[h]));
            const __m128i near = _mm_shuffle_epi8(
                window, _mm_load_si128(reinterpret_cast<const __m128i*>(chunk.near + 16 * h)));
            const __m128i far = _mm_shuffle_epi8(
                window, _mm_load_si128(reinterpret_cast<const __m128i*>(chunk.far + 16 * h)));
            const __m128i w =
                _mm_load_si128(reinterpret_cast<const __m128i*>(chunk.weight + 8 * h));
            const __m128i mixed =
                _mm_add_epi16(near, _mm_mulhrs_epi16(_mm_sub_epi16(far, near), w));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(mixed, mixed));
        }
    }
    SampleRowTail(out, blended, c, at);
}

#define ORVEL_ZOOM_AVX2 __attribute__((target("avx2")))

// The formula on 32 bytes, the way Mix64 below does it on 64.
ORVEL_ZOOM_AVX2 inline __m256i Mix32(__m256i a, __m256i b, __m256i w) {
    const __m256i low = _mm256_set1_epi16(0x00ff);
    const __m256i ae = _mm256_and_si256(a, low), be = _mm256_and_si256(b, low);
    const __m256i ao = _mm256_srli_epi16(a, 8), bo = _mm256_srli_epi16(b, 8);
    const __m256i re = _mm256_add_epi16(ae, _mm256_mulhrs_epi16(_mm256_sub_epi16(be, ae), w));
    const __m256i ro = _mm256_add_epi16(ao, _mm256_mulhrs_epi16(_mm256_sub_epi16(bo, ao), w));
    return _mm256_or_si256(re, _mm256_slli_epi16(ro, 8));
}

ORVEL_ZOOM_AVX2 void BlendRowsAvx2(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b,
                                   int from, int to, int weight) {
    const __m256i w = _mm256_set1_epi16(short(128 * weight));
    int k = from & ~31;
    for (; k + 32 <= to; k += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                            Mix32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k)),
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k)), w));
    BlendRowsScalar(out, a, b, k, to, weight);
}

ORVEL_ZOOM_AVX2 void SampleRowAvx2(std::uint8_t* out, const std::uint8_t* blended,
                                   const std::vector<HalfChunks>& chunks, const Columns& c) {
    int at = 0;
    for (const HalfChunks& chunk : chunks) {
        const __m256i window =
            _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(blended + chunk.base[1]),
                                reinterpret_cast<const __m128i*>(blended + chunk.base[0]));
        const __m256i near = _mm256_shuffle_epi8(
            window, _mm256_load_si256(reinterpret_cast<const __m256i*>(chunk.near)));
        const __m256i far = _mm256_shuffle_epi8(
            window, _mm256_load_si256(reinterpret_cast<const __m256i*>(chunk.far)));
        const __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(chunk.weight));
        const __m256i mixed =
            _mm256_add_epi16(near, _mm256_mulhrs_epi16(_mm256_sub_epi16(far, near), w));
        // Each lane's 8 bytes, side by side in the low lane.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(mixed, mixed), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm256_castsi256_si128(packed));
        at += 2 * kHalfBytes;
    }
    SampleRowTail(out, blended, c, at);
}

#define ORVEL_ZOOM_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

// 64 frame bytes of a row: they read one 128-byte window of the blended row,
// from byte `base` on, through two two-register byte permutes. The weights
// are those of the even and of the odd bytes.
struct Chunk {
    alignas(64) std::uint8_t near[64], far[64];
    alignas(64) std::int16_t even[32], odd[32];
    int base;
};
constexpr int kChunkBytes = 64, kWindowBytes = 128;

// Chunks for the frame's row, or none when some window would be wider than
// kWindowBytes (a window wider than the frame).
std::vector<Chunk> ChunksOf(const Columns& c) {
    const int bytes = 3 * int(c.near.size());
    std::vector<Chunk> chunks(std::size_t((bytes + kChunkBytes - 1) / kChunkBytes));
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        Chunk& chunk = chunks[k];
        const int first = int(k) * kChunkBytes;
        chunk.base = c.near[std::size_t(first / 3)];
        for (int j = 0; j < kChunkBytes; ++j) {
            const int b = std::min(first + j, bytes - 1), pixel = b / 3, channel = b % 3;
            const int near = c.near[std::size_t(pixel)] + channel - chunk.base;
            const int far = c.far[std::size_t(pixel)] + channel - chunk.base;
            if (far >= kWindowBytes) return {};
            chunk.near[j] = std::uint8_t(near);
            chunk.far[j] = std::uint8_t(far);
            const std::int16_t weight = std::int16_t(128 * c.weight[std::size_t(pixel)]);
            if (j % 2)
                chunk.odd[j / 2] = weight;
            else
                chunk.even[j / 2] = weight;
        }
    }
    return chunks;
}

// The formula on 64 bytes, even and odd bytes in 16-bit lanes of their own:
// a + ((b - a) * w * 128 + 2^14) >> 15 is exactly
// (a * (256 - w) + b * w + 128) >> 8, and the high multiply with rounding
// does it in one instruction. even and odd hold w * 128.
ORVEL_ZOOM_WIDE inline __m512i Mix64(__m512i a, __m512i b, __m512i even, __m512i odd) {
    const __m512i low = _mm512_set1_epi16(0x00ff);
    const __m512i ae = _mm512_and_si512(a, low), be = _mm512_and_si512(b, low);
    const __m512i ao = _mm512_srli_epi16(a, 8), bo = _mm512_srli_epi16(b, 8);
    const __m512i re = _mm512_add_epi16(ae, _mm512_mulhrs_epi16(_mm512_sub_epi16(be, ae), even));
    const __m512i ro = _mm512_add_epi16(ao, _mm512_mulhrs_epi16(_mm512_sub_epi16(bo, ao), odd));
    return _mm512_or_si512(re, _mm512_slli_epi16(ro, 8));
}

ORVEL_ZOOM_WIDE void BlendRowsAvx512(std::uint8_t* out, const std::uint8_t* a,
                                     const std::uint8_t* b, int from, int to, int weight) {
    const __m512i w = _mm512_set1_epi16(short(128 * weight));
    int k = from & ~63; // from a cache line's start: the bytes before it are the row's own
    for (; k + 64 <= to; k += 64)
        _mm512_storeu_si512(out + k,
                            Mix64(_mm512_loadu_si512(a + k), _mm512_loadu_si512(b + k), w, w));
    if (k < to) {
        const __mmask64 live = (__mmask64{1} << (to - k)) - 1;
        _mm512_mask_storeu_epi8(out + k, live,
                                Mix64(_mm512_maskz_loadu_epi8(live, a + k),
                                      _mm512_maskz_loadu_epi8(live, b + k), w, w));
    }
}

ORVEL_ZOOM_WIDE void SampleRowAvx512(std::uint8_t* out, const std::uint8_t* blended,
                                     const std::vector<Chunk>& chunks, int bytes) {
    int at = 0;
    for (const Chunk& chunk : chunks) {
        const __m512i low = _mm512_loadu_si512(blended + chunk.base);
        const __m512i high = _mm512_loadu_si512(blended + chunk.base + 64);
        const __m512i mixed =
            Mix64(_mm512_permutex2var_epi8(low, _mm512_load_si512(chunk.near), high),
                  _mm512_permutex2var_epi8(low, _mm512_load_si512(chunk.far), high),
                  _mm512_load_si512(chunk.even), _mm512_load_si512(chunk.odd));
        if (at + kChunkBytes <= bytes)
            _mm512_storeu_si512(out + at, mixed);
        else
            _mm512_mask_storeu_epi8(out + at, (~__mmask64{0}) >> (kChunkBytes - (bytes - at)),
                                    mixed);
        at += kChunkBytes;
    }
}
#endif

bool Drawable(const Bitmap& src, const ZoomWindow& window, const Bitmap& dst) {
    return !src.empty() && !dst.empty() && window.width > 0 && window.height > 0;
}

} // namespace

void ZoomDirect(const Bitmap& src, const ZoomWindow& window, Bitmap& dst) {
    if (!Drawable(src, window, dst)) return;
    const Axis x = AxisOf(window.left, window.width, dst.width());
    const Axis y = AxisOf(window.top, window.height, dst.height());
    for (int j = 0; j < dst.height(); ++j) {
        const Tap ty = TapAt(y.first + j * y.step, src.height());
        const std::uint8_t* a = src.row(ty.near);
        const std::uint8_t* b = src.row(ty.far);
        std::uint8_t* out = dst.row(j);
        for (int i = 0; i < dst.width(); ++i) {
            const Tap tx = TapAt(x.first + i * x.step, src.width());
            for (int ch = 0; ch < 3; ++ch) {
                const int l = Mix(a[3 * tx.near + ch], b[3 * tx.near + ch], ty.weight);
                const int r = Mix(a[3 * tx.far + ch], b[3 * tx.far + ch], ty.weight);
                out[3 * i + ch] = Mix(l, r, tx.weight);
            }
        }
    }
}

void ZoomBilinear(const Bitmap& src, const ZoomWindow& window, Bitmap& dst, ProcessorUnit unit) {
    if (!Drawable(src, window, dst)) return;
    const Axis x = AxisOf(window.left, window.width, dst.width());
    const Axis y = AxisOf(window.top, window.height, dst.height());
    const Columns columns = ColumnsOf(x, dst.width(), src.width());
    // The blended row, with room for a whole vector window past its last byte.
    std::vector<std::uint8_t> blended(std::size_t(3 * src.width() + 128));
    unit = kZoomUnits.Narrow(unit);
    // Every frame row: its two source rows blended, then sampled.
    const auto eachRow = [&](auto blend, auto sample) {
        for (int j = 0; j < dst.height(); ++j) {
            const Tap ty = TapAt(y.first + j * y.step, src.height());
            blend(blended.data(), src.row(ty.near), src.row(ty.far), columns.from, columns.to,
                  ty.weight);
            sample(dst.row(j), blended.data());
        }
    };
#ifdef ORVEL_X86
    if (unit == ProcessorUnit::Avx512Vbmi) {
        const std::vector<Chunk> chunks = ChunksOf(columns);
        if (!chunks.empty())
            return eachRow(BlendRowsAvx512, [&](std::uint8_t* out, const std::uint8_t* in) {
                SampleRowAvx512(out, in, chunks, 3 * dst.width());
            });
    }
    if (unit >= ProcessorUnit::Ssse3) {
        const std::vector<HalfChunks> halves = HalfChunksOf(columns);
        if (!halves.empty() && unit >= ProcessorUnit::Avx2)
            return eachRow(BlendRowsAvx2, [&](std::uint8_t* out, const std::uint8_t* in) {
                SampleRowAvx2(out, in, halves, columns);
            });
        if (!halves.empty())
            return eachRow(BlendRowsSsse3, [&](std::uint8_t* out, const std::uint8_t* in) {
                SampleRowSsse3(out, in, halves, columns);
            });
    }
#endif
    eachRow(BlendRowsScalar,
            [&](std::uint8_t* out, const std::uint8_t* in) { SampleRowScalar(out, in, columns); });
}

} // namespace orvel
