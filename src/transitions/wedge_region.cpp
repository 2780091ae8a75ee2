#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

#include "base/mul_div.h"
#include "transitions/region_builders.h"
#include "transitions/style_table.h"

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

// The least integer not below v, for v within the range of int: as
// int(std::ceil(v)), without the rounding-mode work the call costs.
int CeilToInt(double v) {
    const int t = int(v); // toward zero
    return double(t) < v ? t + 1 : t;
}

// A triangle row by row, each row worked out as Region::polygon works it out
// (the same crossings from the same edges, rounded the same way), so the
// pixels match that of the polygon without building it.
class TriangleRows {
  public:
    TriangleRows() = default;
    explicit TriangleRows(const Triangle& t) {
        const std::array<TPoint, 3> points{{{t.x0, t.y0}, {t.x1, t.y1}, {t.x2, t.y2}}};
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TPoint p = points[i], q = points[(i + 1) % points.size()];
            corners_[i] = p.Y;
            if (p.Y == q.Y) continue;
            const bool down = p.Y < q.Y;
            edges_[count_++] = {p, q, down ? p.Y : q.Y, down ? q.Y : p.Y};
        }
        std::sort(corners_.begin(), corners_.end());
    }

    int top() const { return corners_[0]; }
    int bottom() const { return corners_[2]; }

    // The spans of rows [from, to) into out[0 .. to - from); rows the
    // triangle misses are left as they are.
    void Fill(int from, int to, Span* out) const {
        // Between two corners' rows the same two edges cross every row (no
        // row centre is a corner's), with opposite directions, so the winding
        // rule fills from the lesser crossing to the greater.
        for (std::size_t c = 0; c + 1 < corners_.size(); ++c) {
            const int lo = corners_[c], hi = corners_[c + 1];
            if (lo == hi) continue;
            const Edge* crossing[2];
            std::size_t n = 0;
            for (int i = 0; i < count_; ++i)
                if (edges_[std::size_t(i)].lo <= lo && edges_[std::size_t(i)].hi >= hi)
                    crossing[n++] = &edges_[std::size_t(i)];
            assert(n == 2);
            const Edge &a = *crossing[0], &b = *crossing[1];
            for (int y = std::max(lo, from); y < std::min(hi, to); ++y) {
                const double cy = y + 0.5;
                const double xa =
                    a.p.X + (cy - a.p.Y) * double(a.q.X - a.p.X) / double(a.q.Y - a.p.Y);
                const double xb =
                    b.p.X + (cy - b.p.Y) * double(b.q.X - b.p.X) / double(b.q.Y - b.p.Y);
                out[y - from] = {CeilToInt(std::min(xa, xb) - 0.5),
                                 CeilToInt(std::max(xa, xb) - 0.5)};
            }
        }
    }

  private:
    struct Edge {
        TPoint p, q; // as listed, so every crossing is worked out as in Region::polygon
        int lo, hi;
    };
    std::array<Edge, 3> edges_{};
    int count_ = 0;
    std::array<int, 3> corners_{}; // the corners' rows, in order
};

// The union of a few triangles cut to the frame: each triangle's spans over
// the rows they share, then row by row at most one span of each, merged.
Region UnionOf(std::initializer_list<Triangle> triangles, const TRect& frame) {
    const std::vector<TriangleRows> shapes(triangles.begin(), triangles.end());
    int top = INT32_MAX, bottom = INT32_MIN;
    for (const TriangleRows& shape : shapes) {
        top = std::min(top, shape.top());
        bottom = std::max(bottom, shape.bottom());
    }
    top = std::max(top, frame.Top);
    bottom = std::min(bottom, frame.Bottom);
    RegionBuilder builder;
    if (bottom <= top) return builder.take();
    const std::size_t height = std::size_t(bottom - top);
    // Row y of triangle i at spans[i * height + y - top]; empty where it misses.
    std::vector<Span> spans(shapes.size() * height, Span{0, 0});
    for (std::size_t i = 0; i < shapes.size(); ++i)
        shapes[i].Fill(top, bottom, spans.data() + height * i);
    std::vector<Span> pieces, row;
    for (int y = top; y < bottom; ++y) {
        pieces.clear();
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            const Span s = spans[k * height + std::size_t(y - top)];
            if (s.right <= s.left) continue;
            pieces.push_back(s);
            for (std::size_t j = pieces.size() - 1; j > 0 && pieces[j - 1].left > s.left; --j)
                std::swap(pieces[j - 1], pieces[j]);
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
    std::vector<Span> spans(std::size_t(rows.bottom() - rows.top()), Span{0, 0});
    rows.Fill(rows.top(), rows.bottom(), spans.data());
    RegionBuilder builder;
    for (int y = rows.top(); y < rows.bottom(); ++y) {
        const Span& span = spans[std::size_t(y - rows.top())];
        if (span.right > span.left) builder.addBand(y, y + 1, std::span<const Span>(&span, 1));
    }
    return builder.take();
}

namespace {

using Shape = Region (*)(const FrameExtents&);

// The shapes of the wedge styles, 110 on; a style's entry names its row.
// clang-format off
constexpr Shape kShapes[] = {
  // One corner's triangle.
  [](const FrameExtents& e) { return UnionOf({{0, 0, 2 * e.X, 0, 0, 2 * e.Y}}, {0, 0, e.W, e.H}); },
  [](const FrameExtents& e) { return UnionOf({{e.W, 0, e.W - 2 * e.X, 0, e.W, 2 * e.Y}}, {0, 0, e.W, e.H}); },
  [](const FrameExtents& e) { return UnionOf({{0, e.H, 2 * e.X, e.H, 0, e.H - 2 * e.Y}}, {0, 0, e.W, e.H}); },
  [](const FrameExtents& e) {
    return UnionOf({{e.W, e.H, e.W - 2 * e.X, e.H, e.W, e.H - 2 * e.Y}}, {0, 0, e.W, e.H});
  },
  // Two triangles from opposite sides.
  [](const FrameExtents& e) {
    return UnionOf({{0, e.H, 0, 0, e.X, e.H}, {e.W, e.H, e.W, 0, e.W - e.X, 0}}, {0, 0, e.W, e.H});
  },
  [](const FrameExtents& e) {
    return UnionOf({{e.W, 0, 0, 0, e.W, e.Y}, {e.W, e.H, 0, e.H, 0, e.H - e.Y}}, {0, 0, e.W, e.H});
  },
  // Four blades about the centre.
  [](const FrameExtents& e) {
    const int cx = Half(e.W), cy = Half(e.H);
    return UnionOf({{cx, cy, 0, e.H, 0, e.H - e.Y},
                    {0, 0, e.X, 0, cx, cy},
                    {e.W - e.X, e.H, cx, cy, e.W, e.H},
                    {cx, cy, e.W, 0, e.W, e.Y}},
                   {0, 0, e.W, e.H});
  },
  CellWedges,
};
// clang-format on

} // namespace

Region WedgeRegion(int style, const FrameExtents& e) {
    const StyleEntry& entry = StyleOf(style);
    assert(entry.family == StyleFamily::Wedge && entry.shape < std::size(kShapes));
    return kShapes[entry.shape](e);
}

} // namespace orvel
