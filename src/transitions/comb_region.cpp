#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "transitions/region_builders.h"

namespace orvel {
namespace {

using Span = Region::Span;

bool IsEmpty(Span s) {
    return s.right <= s.left;
}

// One axis of a comb. The five-pixel bands stacked across the axis alternate:
// bands [0, 5), [10, 15), ... cover `even` along it, the others `odd`. The
// pattern repeats over the whole side, so a frame's comb is two spans per axis.
struct CombAxis {
    Span even{0, 0};
    Span odd{0, 0};
};

// `along` is the side the bands grow on (width W for horizontal bands); the
// spans come out cut to [0, along).
CombAxis CombAxisOf(int A, int along, int N, int mode) {
    CombAxis c;
    if (mode != 0 && A > along) {
        // Second phase: even bands complete, odd bands arriving.
        c.even = {0, along};
        if (mode == 1 || mode == 4)
            c.odd = {2 * along - A, along};
        else if (mode == 2 || mode == 5)
            c.odd = {0, A - along};
    } else if (mode != 0) {
        if (A + N > along) A = along;
        switch (mode) {
        case 1:
        case 5:
            c.even = {along - A, along};
            break;
        case 2:
        case 4:
            c.even = {0, A};
            break;
        case 3:
            c.even = {along - A, along};
            c.odd = {0, A};
            break;
        default:
            break;
        }
    }
    for (Span* s : {&c.even, &c.odd})
        *s = {std::max(s->left, 0), std::min(s->right, along)};
    return c;
}

struct Comb {
    CombAxis h; // horizontal bands: spans of x, alternating every five rows
    CombAxis v; // vertical bands: spans of y, alternating every five columns
};

// Appends s to spans listed by left edge, merging it into a span it touches.
void Push(std::vector<Span>& out, Span s) {
    if (!out.empty() && out.back().right >= s.left)
        out.back().right = std::max(out.back().right, s.right);
    else
        out.push_back(s);
}

bool Holds(Span s, int y) {
    return s.left <= y && y < s.right;
}

// What a row of a comb holds: the horizontal band's span (even or odd row),
// and whether the even and the odd vertical bands reach it.
struct CombRowKind {
    bool oddRow, evenColumns, oddColumns;
};

CombRowKind KindOf(const Comb& comb, int y) {
    return {y % 10 >= 5, Holds(comb.v.even, y), Holds(comb.v.odd, y)};
}

// The spans of a row of a comb on a frame W wide.
void CombRow(const Comb& comb, CombRowKind kind, int W, std::vector<Span>& out) {
    out.clear();
    const Span across = kind.oddRow ? comb.h.odd : comb.h.even;
    if (kind.evenColumns && kind.oddColumns) {
        out.push_back({0, W});
        return;
    }
    bool placed = IsEmpty(across);
    if (kind.evenColumns || kind.oddColumns) {
        out.reserve(std::size_t(W) / 10 + 3);
        for (int c = kind.evenColumns ? 0 : 5; c < W; c += 10) {
            if (!placed && across.left <= c) {
                Push(out, across);
                placed = true;
            }
            Push(out, {c, std::min(c + 5, W)});
        }
    }
    if (!placed) Push(out, across);
}

// Overlaps of two sorted span lists.
void Intersect(const std::vector<Span>& a, const std::vector<Span>& b, std::vector<Span>& out) {
    out.clear();
    for (std::size_t ia = 0, ib = 0; ia < a.size() && ib < b.size();) {
        const int x0 = std::max(a[ia].left, b[ib].left), x1 = std::min(a[ia].right, b[ib].right);
        if (x0 < x1) Push(out, {x0, x1});
        if (a[ia].right < b[ib].right)
            ++ia;
        else
            ++ib;
    }
}

// The rows of every comb in `combs` are constant between multiples of five and
// the ends of their vertical spans, so the region is built band by band: the
// first comb, or the overlap of two. A band's spans depend only on the kind of
// row each comb has there, so each kind is worked out once and then repeated.
Region BuildCombs(std::initializer_list<Comb> combs, int W, int H) {
    RegionBuilder builder;
    if (W <= 0 || H <= 0) return builder.take();
    constexpr std::size_t kKinds = 1u << 5; // the row parity and two bits a comb, for two combs
    assert(combs.size() <= 2);
    std::array<std::vector<Span>, kKinds> rows;
    std::array<bool, kKinds> known{};
    std::vector<Span> other, overlap;
    for (int y = 0; y < H;) {
        int next = std::min(y - y % 5 + 5, H);
        std::size_t key = y % 10 >= 5 ? 1 : 0;
        for (const Comb& c : combs) {
            for (int edge : {c.v.even.left, c.v.even.right, c.v.odd.left, c.v.odd.right})
                if (edge > y && edge < next) next = edge;
            const CombRowKind kind = KindOf(c, y);
            key = key << 2 | (kind.evenColumns ? 2 : 0) | (kind.oddColumns ? 1 : 0);
        }
        std::vector<Span>& row = rows[key];
        if (!known[key]) {
            known[key] = true;
            const Comb* comb = combs.begin();
            CombRow(*comb, KindOf(*comb, y), W, row);
            for (++comb; comb != combs.end() && !row.empty(); ++comb) {
                CombRow(*comb, KindOf(*comb, y), W, other);
                Intersect(row, other, overlap);
                row.swap(overlap);
            }
        }
        builder.addBand(y, next, row);
        y = next;
    }
    return builder.take();
}

Comb CombOf(int A, int B, int W, int H, int N, int hMode, int vMode) {
    return {CombAxisOf(A, W, N, hMode), CombAxisOf(B, H, N, vMode)};
}

} // namespace

Region CombRegion(int A, int B, int W, int H, int N, int hMode, int vMode) {
    return BuildCombs({CombOf(A, B, W, H, N, hMode, vMode)}, W, H);
}

Region CombMeetRegion(int A, int B, int W, int H, int N) {
    return BuildCombs({CombOf(A, B, W, H, N, 1, 1), CombOf(A, B, W, H, N, 2, 2)}, W, H);
}

} // namespace orvel
