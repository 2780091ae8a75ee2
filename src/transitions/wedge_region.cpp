#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <span>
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

// A triangle row by row, each row worked out as Region::polygon works it out
// (the same crossings from the same edges, rounded the same way), so the
// pixels match that of the polygon without building it.
class TriangleRows {
  public:
    TriangleRows() = default;
    explicit TriangleRows(const Triangle& t) {
        const std::array<TPoint, 3> points{{{t.x0, t.y0}, {t.x1, t.y1}, {t.x2, t.y2}}};
        top_ = bottom_ = points[0].Y;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TPoint p = points[i], q = points[(i + 1) % points.size()];
            top_ = std::min(top_, p.Y);
            bottom_ = std::max(bottom_, p.Y);
            if (p.Y == q.Y) continue;
            const bool down = p.Y < q.Y;
            edges_[count_++] = {p, q, down ? p.Y : q.Y, down ? q.Y : p.Y, down ? 1 : -1};
        }
    }

    int top() const { return top_; }
    int bottom() const { return bottom_; }

    // The span of row y, empty when right <= left.
    Span Row(int y) const {
        const double cy = y + 0.5;
        struct Crossing {
            double x;
            int dir;
        };
        std::array<Crossing, 3> crossings;
        std::size_t n = 0;
        for (int i = 0; i < count_; ++i) {
            const Edge& e = edges_[std::size_t(i)];
            if (cy < e.lo || cy >= e.hi) continue;
            const double x = e.p.X + (cy - e.p.Y) * double(e.q.X - e.p.X) / double(e.q.Y - e.p.Y);
            crossings[n++] = {x, e.dir};
            for (std::size_t k = n - 1; k > 0 && crossings[k - 1].x > x; --k)
                std::swap(crossings[k - 1], crossings[k]);
        }
        // cy lies between the corners' rows, so the row crosses two edges of
        // opposite directions or none: the winding walk gives their one span.
        assert(n == 0 || n == 2);
        if (n == 0) return {0, 0};
        return {int(std::ceil(crossings[0].x - 0.5)), int(std::ceil(crossings[1].x - 0.5))};
    }

  private:
    struct Edge {
        TPoint p, q; // as listed, so every crossing is worked out as in Region::polygon
        int lo, hi;
        int dir;
    };
    std::array<Edge, 3> edges_{};
    int count_ = 0;
    int top_ = 0, bottom_ = 0;
};

// The union of a few triangles cut to the frame, row by row: a row holds at
// most one span of each.
Region UnionOf(std::initializer_list<Triangle> triangles, const TRect& frame) {
    std::array<TriangleRows, 4> rows;
    assert(triangles.size() <= rows.size());
    std::size_t count = 0;
    int top = INT32_MAX, bottom = INT32_MIN;
    for (const Triangle& t : triangles) {
        rows[count] = TriangleRows(t);
        top = std::min(top, rows[count].top());
        bottom = std::max(bottom, rows[count].bottom());
        ++count;
    }
    std::vector<Span> pieces, row;
    RegionBuilder builder;
    for (int y = std::max(top, frame.Top); y < std::min(bottom, frame.Bottom); ++y) {
        pieces.clear();
        for (std::size_t i = 0; i < count; ++i) {
            if (y < rows[i].top() || y >= rows[i].bottom()) continue;
            const Span s = rows[i].Row(y);
            pieces.push_back(s);
            for (std::size_t k = pieces.size() - 1; k > 0 && pieces[k - 1].left > s.left; --k)
                std::swap(pieces[k - 1], pieces[k]);
        }
        MergeCut(pieces, frame.Left, frame.Right, row);
        builder.addBand(y, y + 1, row);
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
    const TriangleRows rows({x0, y0, x1, y1, x2, y2});
    RegionBuilder builder;
    for (int y = rows.top(); y < rows.bottom(); ++y) {
        const Span span = rows.Row(y);
        if (span.right > span.left) builder.addBand(y, y + 1, std::span<const Span>(&span, 1));
    }
    return builder.take();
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
