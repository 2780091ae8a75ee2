#include <array>
#include <cassert>

#include "platform/mul_div.h"
#include "transitions/rect_union.h"
#include "transitions/region_builders.h"

namespace orvel {
namespace {

// Adds the rows of a region, moved by (dx, dy), to a union under construction.
void AddRegion(RectUnion& u, const Region& r, int dx = 0, int dy = 0) {
    for (const Region::Band& band : r.bands())
        for (const Region::Span& span : r.spans(band))
            u.Add(span.left + dx, band.top + dy, span.right + dx, band.bottom + dy);
}

struct Triangle {
    int x0, y0, x1, y1, x2, y2;
};

Region UnionOf(std::initializer_list<Triangle> triangles, const TRect& frame) {
    RectUnion u;
    for (const Triangle& t : triangles)
        AddRegion(u, TriangleRegion(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2));
    return u.Build(frame);
}

// Style 117: one small diagonal wipe per cell of a 10 by 10 grid. All its
// triangles are the same shape, so it is rasterised once and placed 100 times.
Region CellWedges(const FrameExtents& e) {
    const int s = e.X / 5, t = MulDiv(s, e.H, e.W);
    const Region shape = TriangleRegion(0, 0, s, 0, 0, t);
    RectUnion u;
    for (int i = 0; i <= 9; ++i)
        for (int j = 0; j <= 9; ++j)
            AddRegion(u, shape, (j * e.W) / 10, (i * e.H) / 10);
    return u.Build({0, 0, e.W, e.H});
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
