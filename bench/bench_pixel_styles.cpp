// The pixel kernels alone (cross-fade, swing-in, nearest-pixel row
// resampling, choice of bytes through a mask) on every vector unit the
// processor has, beside one full-frame copy measured in the same run: the
// frame benchmark shows whether a frame is fast enough, this one which path
// makes it so.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/row_resampler.h"
#include "transitions/blend_kernel.h"
#include "transitions/pixel_styles.h"
#include "transitions/region_copy.h"
#include "transitions/rotate_kernel.h"

namespace {

using orvel::Bitmap;

constexpr int kW = 1920, kH = 1080;

// Bytes of no pattern, so no path gains from runs of equal pixels.
Bitmap Noise(std::uint32_t seed) {
    Bitmap b(kW, kH);
    std::uint8_t* bytes = b.data();
    for (std::size_t i = 0; i < b.byteSize(); ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = std::uint8_t(seed >> 24);
    }
    return b;
}

struct Frames {
    Bitmap screen = Noise(1), background = Noise(7), picture = Noise(13);
};

Frames& Shared() {
    static Frames frames;
    return frames;
}

void Copy(benchmark::State& state) {
    Frames& f = Shared();
    for (auto _ : state) {
        std::memcpy(f.screen.data(), f.background.data(), f.screen.byteSize());
        benchmark::ClobberMemory();
    }
}

// Whole frame of the cross-fade: beside (background != screen) or over it.
void Blend(benchmark::State& state, orvel::ProcessorUnit unit, bool beside, int p) {
    Frames& f = Shared();
    const Bitmap& under = beside ? f.background : f.screen;
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y)
            orvel::BlendBytes(f.screen.row(y), under.row(y), f.picture.row(y), 3 * kW, p, unit);
        benchmark::ClobberMemory();
    }
}

void Swing(benchmark::State& state, orvel::ProcessorUnit unit, bool beside, int p) {
    Frames& f = Shared();
    const Bitmap& under = beside ? f.background : f.screen;
    const double theta = orvel::SwingAngle(p);
    for (auto _ : state) {
        orvel::Rotate(
            {f.screen.data(), f.screen.stride(), f.picture.data(), f.picture.stride(), kW, kH},
            under.data(), under.stride(), 0, 0, theta, unit);
        benchmark::ClobberMemory();
    }
}

// Every row of the frame from `columns` columns of the picture, as a squeeze
// or a stretch across the frame draws them.
void Resample(benchmark::State& state, orvel::ProcessorUnit unit, int columns) {
    Frames& f = Shared();
    std::vector<int> offsets(kW);
    for (int i = 0; i < kW; ++i)
        offsets[std::size_t(i)] = 3 * int((2LL * i + 1) * columns / (2LL * kW));
    orvel::RowResampler resampler({.offsets = offsets.data(),
                                   .count = kW,
                                   .firstOut = f.screen.row(0),
                                   .sourceRowBytes = 3LL * kW,
                                   .wholeRows = true,
                                   .destinationBytes = f.screen.byteSize()},
                                  unit);
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y)
            resampler.draw(f.screen.row(y), f.picture.row(y),
                           std::int64_t(kH - y) * f.picture.stride());
        resampler.flush();
        benchmark::ClobberMemory();
    }
}

// Whole frame through a mask of three-pixel spans and gaps, as a comb's teeth.
void Select(benchmark::State& state, orvel::ProcessorUnit unit) {
    Frames& f = Shared();
    std::vector<std::uint8_t> mask(3 * kW);
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = (i / 9) % 2 ? 0xFF : 0x00;
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y)
            orvel::SelectBytes(f.screen.row(y), f.background.row(y), f.picture.row(y), mask.data(),
                               mask.size(), unit);
        benchmark::ClobberMemory();
    }
}

// Each unit of `units` this processor runs, with its name in lower case.
template <class Units, class Each> void ForEachUnit(const Units& units, Each each) {
    for (const orvel::ProcessorUnit unit : units) {
        if (!orvel::Runs(unit)) continue;
        std::string name(orvel::NameOf(unit));
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        each(unit, name);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("copy", Copy)->Unit(benchmark::kMillisecond);
    ForEachUnit(orvel::kBlendUnits, [](orvel::ProcessorUnit unit, const std::string& name) {
        for (bool beside : {true, false})
            benchmark::RegisterBenchmark(("blend/" + name + (beside ? "/beside" : "/over")).c_str(),
                                         Blend, unit, beside, 37)
                ->Unit(benchmark::kMillisecond);
    });
    ForEachUnit(orvel::kRotateUnits, [](orvel::ProcessorUnit unit, const std::string& name) {
        for (bool beside : {true, false})
            for (int p : {37, 73, 100})
                benchmark::RegisterBenchmark(
                    ("swing/" + name + (beside ? "/beside" : "/over") + "/p:" + std::to_string(p))
                        .c_str(),
                    Swing, unit, beside, p)
                    ->Unit(benchmark::kMillisecond);
    });
    ForEachUnit(orvel::kResampleUnits, [](orvel::ProcessorUnit unit, const std::string& name) {
        for (int columns : {710, 1333, 1920})
            benchmark::RegisterBenchmark(
                ("resample/" + name + "/from:" + std::to_string(columns)).c_str(), Resample, unit,
                columns)
                ->Unit(benchmark::kMillisecond);
    });
    ForEachUnit(orvel::kSelectUnits, [](orvel::ProcessorUnit unit, const std::string& name) {
        benchmark::RegisterBenchmark(("select/" + name).c_str(), Select, unit)
            ->Unit(benchmark::kMillisecond);
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
