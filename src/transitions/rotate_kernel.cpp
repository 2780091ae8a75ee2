#include "transitions/rotate_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#ifdef ORVEL_X86
#include <immintrin.h>
#endif

// The source coordinates must round exactly as the formula's: a multiply and
// an add fused into one instruction would round once instead of twice. The
// vector paths therefore never enable the fused instructions, and the build
// compiles this file without contraction.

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

// dx cos t and dx sin t depend on the column alone: each is worked out once a
// frame, with the formula's own multiply, and read by every row. The tables
// run kTablePad columns past the frame so vector loads need no mask.
constexpr int kTablePad = 16;

// Widest strip of columns the frame is drawn in (see Rotate).
constexpr int kStripPixels = 2048;

struct Turn {
    const double* xc; // (k - cx) * cos t
    const double* xs; // (k - cx) * sin t
    int cx, cy;
    // Source of frame pixel (k, r); the same expressions as the direct formula.
    int SourceX(int k, double dyS) const { return RoundEven(xc[k] - dyS) + cx; }
    int SourceY(int k, double dyC) const { return RoundEven(xs[k] + dyC) + cy; }
};

// The picture as the run kernels read it. A pixel is fetched as four bytes,
// the fourth belonging to the next pixel or the row padding; only the picture's
// last pixel has no byte after it, so the vector paths mask it out of their
// loads and fill it in from `lastPixel`.
struct Source {
    const std::uint8_t* picture;
    std::ptrdiff_t stride;
    std::int32_t lastOffset;
    std::uint32_t lastPixel;
};

// One frame row's run [k0, k1) of columns with an inside source.
struct Run {
    std::uint8_t* row;
    int k0, k1;
    double dyS, dyC; // dy * sin t, dy * cos t, as the formula has them
};

using RunKernel = void (*)(const Turn&, const Source&, const Run&);

inline void CopyPixel(std::uint8_t* to, const std::uint8_t* from) {
    std::memcpy(to, from, 3);
}

void RunScalar(const Turn& turn, const Source& src, const Run& run) {
    std::uint8_t* out = run.row + 3 * std::ptrdiff_t{run.k0};
    for (int k = run.k0; k < run.k1; ++k, out += 3) {
        const int sx = turn.SourceX(k, run.dyS), sy = turn.SourceY(k, run.dyC);
        CopyPixel(out, src.picture + sy * src.stride + 3 * sx);
    }
}

#ifdef ORVEL_X86
// Eight pixels at a time: four lanes of doubles per coordinate, one 32-bit
// gather, and a byte shuffle that drops each fourth byte. The conversions
// round in the current mode, half to even by default, as nearbyint does.
__attribute__((target("avx2"))) void RunAvx2(const Turn& turn, const Source& src, const Run& run) {
    const __m256d dyS = _mm256_set1_pd(run.dyS), dyC = _mm256_set1_pd(run.dyC);
    const __m256i cx = _mm256_set1_epi32(turn.cx), cy = _mm256_set1_epi32(turn.cy);
    const __m256i stride = _mm256_set1_epi32(static_cast<int>(src.stride));
    const __m256i last = _mm256_set1_epi32(src.lastOffset);
    const __m256i lastPixel = _mm256_set1_epi32(static_cast<int>(src.lastPixel));
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const auto* base = reinterpret_cast<const int*>(src.picture);
    int k = run.k0;
    std::uint8_t* out = run.row + 3 * std::ptrdiff_t{k};
    for (; k + 8 <= run.k1; k += 8, out += 24) {
        const double *xc = turn.xc + k, *xs = turn.xs + k;
        const __m256i sx = _mm256_add_epi32(
            _mm256_setr_m128i(_mm256_cvtpd_epi32(_mm256_sub_pd(_mm256_loadu_pd(xc), dyS)),
                              _mm256_cvtpd_epi32(_mm256_sub_pd(_mm256_loadu_pd(xc + 4), dyS))),
            cx);
        const __m256i sy = _mm256_add_epi32(
            _mm256_setr_m128i(_mm256_cvtpd_epi32(_mm256_add_pd(_mm256_loadu_pd(xs), dyC)),
                              _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_loadu_pd(xs + 4), dyC))),
            cy);
        const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(sy, stride),
                                                _mm256_add_epi32(sx, _mm256_add_epi32(sx, sx)));
        const __m256i inside =
            _mm256_xor_si256(_mm256_cmpeq_epi32(offset, last), _mm256_set1_epi32(-1));
        const __m256i pixels = _mm256_mask_i32gather_epi32(lastPixel, base, offset, inside, 1);
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, pack), join);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(packed, 1));
    }
    RunScalar(turn, src, {run.row, k, run.k1, run.dyS, run.dyC});
}

// The zero-masked forms of the conversions stand in for the plain ones, whose
// undefined upper lanes the compiler takes for uninitialised values.
#define ORVEL_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Two vectors of eight doubles rounded half to even into one of 16 integers.
ORVEL_WIDE_TARGET inline __m512i RoundPair(__m512d lo, __m512d hi) {
    constexpr int kRound = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    return _mm512_maskz_inserti64x4(
        0xff, _mm512_castsi256_si512(_mm512_maskz_cvt_roundpd_epi32(0xff, lo, kRound)),
        _mm512_maskz_cvt_roundpd_epi32(0xff, hi, kRound), 1);
}

// Sixteen pixels at a time; masked loads and stores take the end of the run.
ORVEL_WIDE_TARGET void RunAvx512(const Turn& turn, const Source& src, const Run& run) {
    // Output byte j is byte j % 3 of pixel j / 3.
    alignas(64) static constexpr std::uint8_t kOrder[64] = {
        0,  1,  2,  4,  5,  6,  8,  9,  10, 12, 13, 14, 16, 17, 18, 20,
        21, 22, 24, 25, 26, 28, 29, 30, 32, 33, 34, 36, 37, 38, 40, 41,
        42, 44, 45, 46, 48, 49, 50, 52, 53, 54, 56, 57, 58, 60, 61, 62};
    const __m512i pack = _mm512_load_si512(kOrder);
    const __m512d dyS = _mm512_set1_pd(run.dyS), dyC = _mm512_set1_pd(run.dyC);
    const __m512i cx = _mm512_set1_epi32(turn.cx), cy = _mm512_set1_epi32(turn.cy);
    const __m512i stride = _mm512_set1_epi32(static_cast<int>(src.stride));
    const __m512i last = _mm512_set1_epi32(src.lastOffset);
    const __m512i lastPixel = _mm512_set1_epi32(static_cast<int>(src.lastPixel));
    std::uint8_t* out = run.row + 3 * std::ptrdiff_t{run.k0};
    for (int k = run.k0; k < run.k1; k += 16, out += 48) {
        const int n = std::min(16, run.k1 - k);
        const __mmask16 live = static_cast<__mmask16>((1u << n) - 1);
        const double *xc = turn.xc + k, *xs = turn.xs + k;
        const __m512i sx = _mm512_add_epi32(RoundPair(_mm512_sub_pd(_mm512_loadu_pd(xc), dyS),
                                                      _mm512_sub_pd(_mm512_loadu_pd(xc + 8), dyS)),
                                            cx);
        const __m512i sy = _mm512_add_epi32(RoundPair(_mm512_add_pd(_mm512_loadu_pd(xs), dyC),
                                                      _mm512_add_pd(_mm512_loadu_pd(xs + 8), dyC)),
                                            cy);
        const __m512i offset = _mm512_add_epi32(_mm512_mullo_epi32(sy, stride),
                                                _mm512_add_epi32(sx, _mm512_add_epi32(sx, sx)));
        const __mmask16 load = _mm512_mask_cmpneq_epi32_mask(live, offset, last);
        const __m512i pixels = _mm512_mask_i32gather_epi32(lastPixel, load, offset, src.picture, 1);
        // The 16 bytes after the 48 a full step writes belong to the next
        // step's pixels while the run lasts that long; masked stores are slow.
        if (k + 22 <= run.k1) {
            _mm512_storeu_si512(out, _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pack, pixels));
        } else {
            const __mmask64 bytes = (std::uint64_t{1} << (3 * n)) - 1;
            _mm512_mask_storeu_epi8(out, bytes, _mm512_maskz_permutexvar_epi8(bytes, pack, pixels));
        }
    }
}
#endif

RunKernel KernelFor(ProcessorUnit unit) {
    switch (kRotateUnits.Narrow(unit)) {
#ifdef ORVEL_X86
    case ProcessorUnit::Avx512Vbmi:
        return RunAvx512;
    case ProcessorUnit::Avx2:
        return RunAvx2;
#endif
    default:
        return RunScalar;
    }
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

void CopyBytes(std::uint8_t* to, const std::uint8_t* from, int pixels) {
    if (pixels > 0) std::memcpy(to, from, 3 * std::size_t(pixels));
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

void Rotate(const RotateTarget& t, const std::uint8_t* background, std::ptrdiff_t backgroundStride,
            int cx, int cy, double theta, ProcessorUnit unit) {
    const int w = t.width, h = t.height;
    const bool own = background == t.screen;
    if (!(theta >= 0.0 && theta <= std::numbers::pi / 2)) {
        if (!own)
            for (int r = 0; r < h; ++r)
                CopyBytes(t.screen + r * t.screenStride, background + r * backgroundStride, w);
        return RotateDirect(t, cx, cy, theta);
    }
    if (w <= 0 || h <= 0) return;
    const double c = std::cos(theta), s = std::sin(theta);
    std::vector<double> columns(2 * std::size_t(w + kTablePad));
    double* xc = columns.data();
    double* xs = xc + (w + kTablePad);
    for (int k = 0; k < w + kTablePad; ++k) {
        xc[k] = static_cast<double>(k - cx) * c;
        xs[k] = static_cast<double>(k - cx) * s;
    }
    const Turn turn{xc, xs, cx, cy};
    Source src{t.picture, t.pictureStride,
               static_cast<std::int32_t>((h - 1) * t.pictureStride + 3 * (w - 1)), 0};
    std::memcpy(&src.lastPixel, t.picture + src.lastOffset, 3);
    const RunKernel kernel = KernelFor(unit);
    // Row r's run, and dy sin t and dy cos t as the formula has them.
    struct RowRun {
        int k0, k1;
        double dyS, dyC;
    };
    std::vector<RowRun> runs(static_cast<std::size_t>(h));
    for (int r = 0; r < h; ++r) {
        const double dy = r - cy;
        const double dyS = dy * s, dyC = dy * c;
        // With cos and sin both non-negative, the source x and y never fall as k
        // grows, so the columns with an inside source form one run.
        const int k0 = std::max(FirstTrue(0, w, [&](int k) { return turn.SourceX(k, dyS) >= 0; }),
                                FirstTrue(0, w, [&](int k) { return turn.SourceY(k, dyC) >= 0; }));
        const int k1 = std::max(
            k0, std::min(FirstTrue(0, w, [&](int k) { return turn.SourceX(k, dyS) >= w; }),
                         FirstTrue(0, w, [&](int k) { return turn.SourceY(k, dyC) >= h; })));
        runs[std::size_t(r)] = {k0, k1, dyS, dyC};
    }
    // A frame row reads a pixel or two from each of many picture rows, every
    // one on a page of its own; on frames much wider than 2000 pixels the
    // pages outgrow the address cache. Equal strips of columns taken down the
    // whole frame in turn keep them within it.
    const int strips = (w + kStripPixels - 1) / kStripPixels;
    const int strip = (w / strips + 15) / 16 * 16;
    for (int a = 0; a < w; a += strip) {
        const int b = std::min(w, a + strip);
        for (int r = 0; r < h; ++r) {
            const RowRun& run = runs[std::size_t(r)];
            const int k0 = std::clamp(run.k0, a, b), k1 = std::clamp(run.k1, a, b);
            std::uint8_t* row = t.screen + r * t.screenStride;
            const std::uint8_t* under = background + r * backgroundStride;
            if (!own) CopyBytes(row + 3 * a, under + 3 * a, k0 - a);
            kernel(turn, src, {row, k0, k1, run.dyS, run.dyC});
            if (!own) CopyBytes(row + 3 * k1, under + 3 * k1, b - k1);
        }
    }
}

} // namespace orvel
