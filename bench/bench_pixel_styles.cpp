// The cross-fade and swing-in kernels alone, on every vector unit the
// processor has, as a ratio to one full-frame copy measured in the same run:
// the frame benchmark shows whether a frame is fast enough, this one which
// path makes it so.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/bitmap.h"
#include "transitions/blend_kernel.h"
#include "transitions/pixel_styles.h"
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
void Blend(benchmark::State& state, orvel::BlendUnit unit, bool beside, int p) {
    Frames& f = Shared();
    const Bitmap& under = beside ? f.background : f.screen;
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y)
            orvel::BlendBytes(f.screen.row(y), under.row(y), f.picture.row(y), 3 * kW, p, unit);
        benchmark::ClobberMemory();
    }
}

void Swing(benchmark::State& state, orvel::RotateUnit unit, bool beside, int p) {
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

const char* const kBlendNames[] = {"scalar", "sse2", "avx2", "avx512"};
const char* const kRotateNames[] = {"scalar", "avx2", "avx512"};

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("copy", Copy)->Unit(benchmark::kMillisecond);
    for (int u = 0; u <= int(orvel::WidestBlendUnit()); ++u)
        for (bool beside : {true, false})
            benchmark::RegisterBenchmark(
                (std::string("blend/") + kBlendNames[u] + (beside ? "/beside" : "/over")).c_str(),
                Blend, orvel::BlendUnit(u), beside, 37)
                ->Unit(benchmark::kMillisecond);
    for (int u = 0; u <= int(orvel::WidestRotateUnit()); ++u)
        for (bool beside : {true, false})
            for (int p : {37, 73, 100})
                benchmark::RegisterBenchmark((std::string("swing/") + kRotateNames[u] +
                                              (beside ? "/beside" : "/over") +
                                              "/p:" + std::to_string(p))
                                                 .c_str(),
                                             Swing, orvel::RotateUnit(u), beside, p)
                    ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
