#include "transitions/rect_union.h"
#include "transitions/region_builders.h"

namespace orvel {
namespace {

// Adds the bands of one axis. `along` is the axis the bands grow on (width W
// for horizontal bands), `across` the axis they are stacked on (height H).
// place(a0, a1, c0, c1) turns axis coordinates into a frame rectangle.
template <class Place>
void AddCombAxis(int A, int along, int across, int N, int mode, Place place) {
    if (mode == 0) return;
    if (A > along) {
        // Second phase: even bands complete, odd bands arriving.
        for (int r = 5; r < across + 5; r += 10) {
            place(0, along, r - 5, r);
            if (mode == 1 || mode == 4)
                place(2 * along - A, along, r, r + 5);
            else if (mode == 2 || mode == 5)
                place(0, A - along, r, r + 5);
        }
        return;
    }
    if (A + N > along) A = along;
    for (int r = 0; r < across + 5; r += 10) {
        switch (mode) {
        case 1:
        case 5:
            place(along - A, along, r, r + 5);
            break;
        case 2:
        case 4:
            place(0, A, r, r + 5);
            break;
        case 3:
            place(along - A, along, r, r + 5);
            place(0, A, r + 5, r + 10);
            break;
        default:
            break;
        }
    }
}

} // namespace

Region CombRegion(int A, int B, int W, int H, int N, int hMode, int vMode) {
    RectUnion u;
    AddCombAxis(A, W, H, N, hMode, [&](int a0, int a1, int c0, int c1) { u.Add(a0, c0, a1, c1); });
    AddCombAxis(B, H, W, N, vMode, [&](int a0, int a1, int c0, int c1) { u.Add(c0, a0, c1, a1); });
    return u.Build({0, 0, W, H});
}

} // namespace orvel
