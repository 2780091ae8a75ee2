#include <algorithm>

#include "platform/random.h"
#include "transitions/rect_union.h"
#include "transitions/region_builders.h"

namespace orvel {
namespace {

// Adds one axis: bands of f rows (or columns) overlapping by half, each with
// the wiped block and a random fringe of blocks of f ahead of its edge.
template <class Place> void AddSparkleAxis(int A, int along, int across, int mode, Place place) {
    if (mode == 0) return;
    const int e = A < along ? along / 10 : 0;
    const int f = std::max(e / 20, 2);
    const int n = e / f;
    const int thr = ((3 * e) / f) / 4;
    for (int c = 0; c < across; c += f / 2) {
        const int c1 = c + f;
        if (mode == 1)
            place(along - A, along, c, c1);
        else
            place(0, A, c, c1);
        for (int k = n; k >= 1; --k) {
            const int draw = Random(k);
            if (!(k <= thr ? draw <= 1 : draw == 0)) continue;
            if (mode == 1)
                place(along - A - k * f, along - A - (k - 1) * f, c, c1);
            else
                place(A + (k - 1) * f, A + k * f, c, c1);
        }
    }
}

} // namespace

Region SparkleRegion(int A, int B, int W, int H, int hMode, int vMode) {
    RectUnion u;
    AddSparkleAxis(A, W, H, hMode, [&](int a0, int a1, int c0, int c1) { u.Add(a0, c0, a1, c1); });
    AddSparkleAxis(B, H, W, vMode, [&](int a0, int a1, int c0, int c1) { u.Add(c0, a0, c1, a1); });
    return u.Build({0, 0, W, H});
}

} // namespace orvel
