#pragma once
// What the frame benchmarks share: the thread's own CPU time and the two
// test pictures a transition runs between.

#include <cstdint>
#include <ctime>

#include "gfx/bitmap.h"

namespace orvel::bench {

// CPU time of this thread: the machine's other work does not count against a
// frame or the baseline it is compared with.
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct FrameSize {
    int w, h;
};
inline constexpr FrameSize kFrameSizes[] = {{1920, 1080}, {3840, 2160}};

// A picture of diagonal bands; the seed sets their slope, so two seeds give
// two pictures that differ everywhere.
inline Bitmap Gradient(int w, int h, int seed) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = b.row(y);
        for (int x = 0; x < 3 * w; ++x)
            row[x] = std::uint8_t(x * seed + y * 3);
    }
    return b;
}

} // namespace orvel::bench
