#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

#include "platform/mul_div.h"
#include "transitions/region_builders.h"

namespace orvel {
namespace {

using Span = Region::Span;

struct Triangle {
    int x0, y0, x1, y1, x2, y2;
};

// Appends the spans of `pieces` (sorted by left edge) to `row`, cut to
// [left, right) and merged where they overlap or touch.
void MergeCut(const std::vector<Span>& pieces, int left, int right, std::vector<Span>& row) {
    row.clear();
    for (Span s : pieces) {
        s = {std::max(s.left, left), std::min(s.right, right)};
        if (s.right <= s.left) continue;
        if (!row.empty() && row.back().right >= s.left)
            row.back().right = std::max(row.back().right, s.right);
        else
            row.push_back(s);
    }
}

// The union of a few triangles cut to the frame, swept band by band over all
// of them at once: a row holds at most one span of each.
Region UnionOf(std::initializer_list<Triangle> triangles, const TRect& frame) {
    std::vector<Region> parts;
    for (const Triangle& t : triangles) parts.push_back(TriangleRegion(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2));
    std::vector<std::size_t> at(parts.size(), 0);
    std::vector<Span> pieces, row;
    const auto byLeft = [](Span a, Span b) { return a.left < b.left; };
    RegionBuilder builder;
    for (int y = frame.Top; y < frame.Bottom;) {
        int next = INT32_MAX;
        pieces.clear();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto& bands = parts[i].bands();
            while (at[i] < bands.size() && bands[at[i]].bottom <= y) ++at[i];
            if (at[i] == bands.size()) continue;
            const Region::Band& band = bands[at[i]];
            if (band.top > y) {
                next = std::min(next, band.top);
                continue;
            }
            next = std::min(next, band.bottom);
            const auto spans = parts[i].spans(band);
            pieces.insert(pieces.end(), spans.begin(), spans.end());
        }
        if (next == INT32_MAX) break;
        next = std::min(next, frame.Bottom);
        std::sort(pieces.begin(), pieces.end(), byLeft);
        MergeCut(pieces, frame.Left, frame.Right, row);
        builder.addBand(y, next, row);
        y = next;
    }
    return builder.take();
}

// Style 117: one small diagonal wipe per cell of a 10 by 10 grid. All its
// triangles are the same shape, so it is rasterised once; a row of the frame
// is that shape's row placed in each of the ten columns, for every row of
// cells whose triangle reaches it (several once a triangle outgrows its cell).
Region CellWedges(const FrameExtents& e) {
    const int s = e.X / 5, t = MulDiv(s, e.H, e.W);
    const Region shape = TriangleRegion(0, 0, s, 0, 0, t);
    RegionBuilder builder;
    if (shape.empty()) return builder.take();
    const int top = shape.bands().front().top, bottom = shape.bands().back().bottom;
    std::array<int, 10> columns{}, rows{};
    for (int k = 0; k <= 9; ++k) {
        columns[std::size_t(k)] = (k * e.W) / 10;
        rows[std::size_t(k)] = (k * e.H) / 10;
    }
    std::vector<Span> pieces, placed, merged, row;
    const auto byLeft = [](Span a, Span b) { return a.left < b.left; };
    for (int y = 0; y < e.H; ++y) {
        pieces.clear();
        for (const int y0 : rows) {
            if (y - y0 < top || y - y0 >= bottom) continue;
            const Region::Band* band = shape.bandAt(y - y0);
            if (!band) continue;
            placed.clear();
            for (const int x0 : columns)
                for (const Span& span : shape.spans(*band))
                    placed.push_back({span.left + x0, span.right + x0});
            if (!std::is_sorted(placed.begin(), placed.end(), byLeft))
                std::sort(placed.begin(), placed.end(), byLeft);
            merged.clear();
            std::merge(pieces.begin(), pieces.end(), placed.begin(), placed.end(),
                       std::back_inserter(merged), byLeft);
            pieces.swap(merged);
        }
        MergeCut(pieces, 0, e.W, row);
        builder.addBand(y, y + 1, row);
    }
    return builder.take();
}

} // namespace

Region TriangleRegion(int x0, int y0, int x1, int y1, int x2, int y2) {
    const std::array<TPoint, 4> points{{{x0, y0}, {x1, y1}, {x2, y2}, {x0, y0}}};
    return Region::polygon(points);
}

Region WedgeRegion(int style, const FrameExtents& e) {
    const int W = e.W, H = e.H, X = e.X, Y = e.Y;
    const int cx = Half(W), cy = Half(H);
    const TRect frame{0, 0, W, H};
    switch (style) {
    case 110:
        return UnionOf({{0, 0, 2 * X, 0, 0, 2 * Y}}, frame);
    case 111:
        return UnionOf({{W, 0, W - 2 * X, 0, W, 2 * Y}}, frame);
    case 112:
        return UnionOf({{0, H, 2 * X, H, 0, H - 2 * Y}}, frame);
    case 113:
        return UnionOf({{W, H, W - 2 * X, H, W, H - 2 * Y}}, frame);
    case 114:
        return UnionOf({{0, H, 0, 0, X, H}, {W, H, W, 0, W - X, 0}}, frame);
    case 115:
        return UnionOf({{W, 0, 0, 0, W, Y}, {W, H, 0, H, 0, H - Y}}, frame);
    case 116:
        return UnionOf({{cx, cy, 0, H, 0, H - Y},
                        {0, 0, X, 0, cx, cy},
                        {W - X, H, cx, cy, W, H},
                        {cx, cy, W, 0, W, Y}},
                       frame);
    case 117:
        return CellWedges(e);
    default:
        assert(false && "not a wedge style");
        return {};
    }
}

} // namespace orvel
