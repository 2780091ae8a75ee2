#include <algorithm>
#include <span>
#include <vector>

#include "platform/random.h"
#include "transitions/rect_union.h"
#include "transitions/region_builders.h"

namespace orvel {
namespace {

// The fringe ahead of a wipe of extent A over a side `along`: blocks of f,
// n of them while the wipe is short of the side, the nearest thr twice as likely.
struct Fringe {
    int f, n, thr;

    Fringe(int A, int along) {
        const int e = A < along ? along / 10 : 0;
        f = std::max(e / 20, 2);
        n = e / f;
        thr = ((3 * e) / f) / 4;
    }

    // One draw from the generator for block k.
    bool Drawn(int k) const {
        const int draw = Random(k);
        return k <= thr ? draw <= 1 : draw == 0;
    }
};

// Adds one axis: bands of f rows (or columns) overlapping by half, each with
// the wiped block and a random fringe of blocks of f ahead of its edge.
template <class Place> void AddSparkleAxis(int A, int along, int across, int mode, Place place) {
    if (mode == 0) return;
    const Fringe fringe(A, along);
    const int f = fringe.f;
    for (int c = 0; c < across; c += f / 2) {
        const int c1 = c + f;
        if (mode == 1)
            place(along - A, along, c, c1);
        else
            place(0, A, c, c1);
        for (int k = fringe.n; k >= 1; --k) {
            if (!fringe.Drawn(k)) continue;
            if (mode == 1)
                place(along - A - k * f, along - A - (k - 1) * f, c, c1);
            else
                place(A + (k - 1) * f, A + k * f, c, c1);
        }
    }
}

// The vertical wipe alone, built band by band: the wiped block spans the whole
// width, and fringe block k of every column strip covers the same rows, so
// the rows of block k are one band of the strips that drew it.
Region SparkleColumns(int A, int W, int H, int mode) {
    RegionBuilder builder;
    if (mode == 0 || W <= 0 || H <= 0) return builder.take();
    const Fringe fringe(A, H);
    const int f = fringe.f, n = fringe.n;
    // The left edges of the strips holding block k, drawn strip by strip and
    // from the farthest block in, as the pieces are listed.
    std::vector<std::vector<int>> strips(std::size_t(n) + 1);
    for (int c = 0; c < W; c += f / 2)
        for (int k = n; k >= 1; --k)
            if (fringe.Drawn(k)) strips[std::size_t(k)].push_back(c);
    std::vector<Region::Span> spans;
    const auto addBlock = [&](int k) {
        const int top = mode == 1 ? H - A - k * f : A + (k - 1) * f;
        spans.clear();
        for (const int c : strips[std::size_t(k)]) {
            const int right = std::min(c + f, W);
            if (!spans.empty() && spans.back().right >= c)
                spans.back().right = right;
            else
                spans.push_back({c, right});
        }
        builder.addBand(std::max(top, 0), std::min(top + f, H), spans);
    };
    const Region::Span whole{0, W};
    const std::span<const Region::Span> full(&whole, 1);
    if (mode == 1) {
        for (int k = n; k >= 1; --k) addBlock(k);
        builder.addBand(std::max(H - A, 0), H, full);
    } else {
        builder.addBand(0, std::min(A, H), full);
        for (int k = 1; k <= n; ++k) addBlock(k);
    }
    return builder.take();
}

} // namespace

Region SparkleRegion(int A, int B, int W, int H, int hMode, int vMode) {
    if (hMode == 0) return SparkleColumns(B, W, H, vMode);
    RectUnion u;
    AddSparkleAxis(A, W, H, hMode, [&](int a0, int a1, int c0, int c1) { u.Add(a0, c0, a1, c1); });
    AddSparkleAxis(B, H, W, vMode, [&](int a0, int a1, int c0, int c1) { u.Add(c0, a0, c1, a1); });
    return u.Build({0, 0, W, H});
}

} // namespace orvel
