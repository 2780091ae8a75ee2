#include <algorithm>
#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

#include "base/random.h"
#include "transitions/rect_union.h"
#include "transitions/region_builders.h"

namespace orvel {
namespace {

// The fringe ahead of a wipe of extent A over a side `along`: blocks of f,
// n of them while the wipe is short of the side, the nearest thr twice as likely.
struct Fringe {
    int f, n, thr;
    Generator random;

    Fringe(int A, int along, Generator random) : random(random) {
        const int e = A < along ? along / 10 : 0;
        f = std::max(e / 20, 2);
        n = e / f;
        thr = ((3 * e) / f) / 4;
    }

    // One draw from the generator for block k.
    bool Drawn(int k) const {
        const int draw = random(k);
        return k <= thr ? draw <= 1 : draw == 0;
    }
};

// Adds one axis: bands of f rows (or columns) overlapping by half, each with
// the wiped block and a random fringe of blocks of f ahead of its edge.
template <class Place>
void AddSparkleAxis(int A, int along, int across, int mode, Generator random, Place place) {
    if (mode == 0) return;
    const Fringe fringe(A, along, random);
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
Region SparkleColumns(int A, int W, int H, int mode, Generator random) {
    RegionBuilder builder;
    if (mode == 0 || W <= 0 || H <= 0) return builder.take();
    const Fringe fringe(A, H, random);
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
        for (int k = n; k >= 1; --k)
            addBlock(k);
        builder.addBand(std::max(H - A, 0), H, full);
    } else {
        builder.addBand(0, std::min(A, H), full);
        for (int k = 1; k <= n; ++k)
            addBlock(k);
    }
    return builder.take();
}

// The horizontal wipe alone, built band by band. Each strip of f rows holds
// the wiped block and the fringe blocks it drew, which lie side by side, so a
// strip is a mask of its blocks; rows where strips overlap show the union of
// their masks. n stays below 30 at any width (n = e / max(e / 20, 2)), so a
// mask fits one word.
Region SparkleRows(int A, int W, int H, int mode, Generator random) {
    RegionBuilder builder;
    if (mode == 0 || W <= 0 || H <= 0) return builder.take();
    const Fringe fringe(A, W, random);
    const int f = fringe.f, n = fringe.n, step = f / 2;
    assert(n < 64);
    // Bit k set: block k drawn; drawn strip by strip, farthest block first.
    std::vector<std::uint64_t> masks;
    masks.reserve(std::size_t(H / step) + 1);
    for (int c = 0; c < H; c += step) {
        std::uint64_t mask = 0;
        for (int k = n; k >= 1; --k)
            if (fringe.Drawn(k)) mask |= std::uint64_t(1) << k;
        masks.push_back(mask);
    }
    // Blocks a..b of a run (block 0 being the wiped one) as columns, cut to the frame.
    const auto columns = [&](int a, int b) -> Region::Span {
        const int near = a == 0 ? 0 : A + (a - 1) * f, far = A + b * f;
        const Region::Span s =
            mode == 1 ? Region::Span{W - far, W - near} : Region::Span{near, far};
        return {std::max(s.left, 0), std::min(s.right, W)};
    };
    std::vector<Region::Span> spans;
    const int strips = int(masks.size());
    for (int y = 0; y < H;) {
        // The strips covering row y: first .. last.
        const int last = y / step, first = y < f ? 0 : (y - f) / step + 1;
        std::uint64_t mask = 1; // the wiped block
        for (int i = first; i <= last; ++i)
            mask |= masks[std::size_t(i)];
        int bottom = first * step + f;
        if (last + 1 < strips) bottom = std::min(bottom, (last + 1) * step);
        bottom = std::min(bottom, H);
        // Runs of set bits, in column order: from block 0 out for mode 2,
        // from the farthest block in for mode 1.
        spans.clear();
        for (int k = 0; k <= n;) {
            if (!(mask >> k & 1)) {
                ++k;
                continue;
            }
            int end = k;
            while (end + 1 <= n && (mask >> (end + 1) & 1))
                ++end;
            const Region::Span s = columns(k, end);
            if (s.right > s.left) spans.push_back(s);
            k = end + 1;
        }
        if (mode == 1) std::reverse(spans.begin(), spans.end());
        builder.addBand(y, bottom, spans);
        y = bottom;
    }
    return builder.take();
}

} // namespace

Region SparkleRegion(int A, int B, int W, int H, int hMode, int vMode, Generator random) {
    if (hMode == 0) return SparkleColumns(B, W, H, vMode, random);
    if (vMode == 0) return SparkleRows(A, W, H, hMode, random);
    RectUnion u;
    AddSparkleAxis(A, W, H, hMode, random,
                   [&](int a0, int a1, int c0, int c1) { u.Add(a0, c0, a1, c1); });
    AddSparkleAxis(B, H, W, vMode, random,
                   [&](int a0, int a1, int c0, int c1) { u.Add(c0, a0, c1, a1); });
    return u.Build({0, 0, W, H});
}

} // namespace orvel
