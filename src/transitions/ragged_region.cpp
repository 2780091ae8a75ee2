#include "platform/random.h"
#include "transitions/rect_union.h"
#include "transitions/region_builders.h"

namespace orvel {
namespace {

// r1 - r2 with r1 drawn first: a jitter strictly between -j and j, most often
// near 0.
int Jitter(int j) {
    const int r1 = Random(j);
    const int r2 = Random(j);
    return r1 - r2;
}

// Adds the strips of one axis, in the coordinates of that axis: `along` is the
// side the edge travels over, `across` the side the strips are stacked on.
template <class Place> void AddRaggedAxis(int A, int along, int across, int mode, Place place) {
    if (mode == 0) return;
    const int j = A < along ? along / 7 : 0;
    const int reach = 5 + across % 5; // each strip reaches into the next
    for (int c = 0; c < across; c += 5) {
        const int c1 = c + reach;
        switch (mode) {
        case 1:
            place(along - A + Jitter(j), along, c, c1);
            break;
        case 2:
            place(0, A + Jitter(j), c, c1);
            break;
        case 3: {
            const int inner = (along - A + Jitter(j)) / 2;
            const int outer = (along + A + Jitter(j)) / 2;
            place(inner, along / 2, c, c1);
            place(along / 2, outer, c, c1);
            break;
        }
        case 4: {
            const int far = along - (A + Jitter(j)) / 2;
            const int near = (A + Jitter(j)) / 2;
            place(far, along, c, c1);
            place(0, near, c, c1);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

Region RaggedRegion(int A, int B, int W, int H, int hMode, int vMode) {
    RectUnion u;
    AddRaggedAxis(A, W, H, hMode, [&](int a0, int a1, int c0, int c1) { u.Add(a0, c0, a1, c1); });
    AddRaggedAxis(B, H, W, vMode, [&](int a0, int a1, int c0, int c1) { u.Add(c0, a0, c1, a1); });
    return u.Build({0, 0, W, H});
}

} // namespace orvel
