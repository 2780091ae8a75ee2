/*
 * Builds a dissolve's region from squares 2s wide, centred on grid points s apart, each added when
 * random(100) < p and cut to the frame.
 */
#include <algorithm>

#include "base/random.h"
#include "transitions/rect_union.h"
#include "transitions/region_builders.h"

namespace orvel {

Region DissolveRegion(int W, int H, int p, Generator random) {
    // For example, 800×600 at p 30 gives s = 600/50 + 30/10 = 15.
    const int s = std::max(std::min(W, H) / 50 + p / 10, 1);
    RectUnion u;
    for (int x = 0; x < W; x += s)
        for (int y = 0; y < H; y += s)
            if (random(100) < p) u.Add(x - s, y - s, x + s, y + s);
    return u.Build({0, 0, W, H});
}

} // namespace orvel
