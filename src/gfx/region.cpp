/*
 * Builds and combines pixel regions in the canonical band form. roundRect and polygon scan one
 * pixel row at a time, sample each pixel at its centre and pass each row to
 * RegionBuilder::addBand, which folds a row into the band above when their spans match, so
 * identical consecutive rows become one band. combined sweeps both operands' bands downwards,
 * cutting at every band edge of either, and merges each slice's two span lists with combineSpans.
 * The queries binary-search the sorted bands and spans.
 */
#include "gfx/region.h"

#include <algorithm>
#include <cmath>

namespace orvel {

void RegionBuilder::addBand(int top, int bottom, std::span<const Region::Span> spans) {
    // An empty row or zero-height band is dropped, so no stored band has zero spans; bounds()
    // relies on that. A dropped row leaves a gap, and the band below it then does not touch the
    // last band, so it is not merged across.
    if (spans.empty() || bottom <= top) return;
    auto& bands = region_.bands_;
    auto& all = region_.spans_;
    if (!bands.empty()) {
        Region::Band& last = bands.back();
        // The new spans are compared with the copy already stored at last.first, so an extended
        // band stores its span list only once.
        if (last.bottom == top && last.count == spans.size() &&
            std::equal(spans.begin(), spans.end(), all.begin() + last.first)) {
            last.bottom = bottom;
            return;
        }
    }
    bands.push_back({top, bottom, std::uint32_t(all.size()), std::uint32_t(spans.size())});
    all.insert(all.end(), spans.begin(), spans.end());
}

namespace {

// Truth table of op for a pixel that is or is not in each operand; an unlisted value falls through
// to false.
bool apply(RegionOp op, bool a, bool b) {
    switch (op) {
    case RegionOp::Union:
        return a || b;
    case RegionOp::Intersect:
        return a && b;
    case RegionOp::Xor:
        return a != b;
    case RegionOp::Diff:
        return a && !b;
    }
    return false;
}

// Combines two sorted span lists of one row, interval by interval between
// consecutive span edges of either list.
void combineSpans(std::span<const Region::Span> a, std::span<const Region::Span> b, RegionOp op,
                  std::vector<int>& edges, std::vector<Region::Span>& out) {
    out.clear();
    if (op == RegionOp::Intersect) {
        // Pairwise overlaps of two sorted lists come out sorted; the list that
        // ends first moves on.
        for (std::size_t ia = 0, ib = 0; ia < a.size() && ib < b.size();) {
            const int x0 = std::max(a[ia].left, b[ib].left),
                      x1 = std::min(a[ia].right, b[ib].right);
            if (x0 < x1) {
                if (!out.empty() && out.back().right == x0)
                    out.back().right = x1;
                else
                    out.push_back({x0, x1});
            }
            // On equal ends b moves first; a's span can then only meet later b spans, which start
            // at or after its end, so no overlap is missed.
            if (a[ia].right < b[ib].right)
                ++ia;
            else
                ++ib;
        }
        return;
    }
    edges.clear();
    // Each list's edges are already in order, so merging them sorts them all.
    for (const Region::Span& s : a)
        edges.insert(edges.end(), {s.left, s.right});
    const auto middle = edges.size();
    for (const Region::Span& s : b)
        edges.insert(edges.end(), {s.left, s.right});
    std::inplace_merge(edges.begin(), edges.begin() + std::ptrdiff_t(middle), edges.end());
    // Shared edges are dropped: a=[0,4) and b=[4,6) give 0,4,4,6 and then 0,4,6, so no zero-width
    // interval is tested.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::size_t ia = 0, ib = 0;
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const int x0 = edges[k], x1 = edges[k + 1];
        // No edge lies inside (x0, x1), so the current span of each list covers the whole interval
        // or none of it, and left <= x0 decides. Worked, Xor of a=[0,4) and b=[2,6): [0,2) is in a
        // only and kept, [2,4) is in both and dropped, [4,6) comes after a[0] is passed (right 4
        // <= 4) and is kept, giving [0,2),[4,6).
        while (ia < a.size() && a[ia].right <= x0)
            ++ia;
        while (ib < b.size() && b[ib].right <= x0)
            ++ib;
        const bool inA = ia < a.size() && a[ia].left <= x0;
        const bool inB = ib < b.size() && b[ib].left <= x0;
        if (!apply(op, inA, inB)) continue;
        // Adjacent kept intervals are joined, so a Union of [0,4) and [2,6) gives the single span
        // [0,6).
        if (!out.empty() && out.back().right == x0)
            out.back().right = x1;
        else
            out.push_back({x0, x1});
    }
}

} // namespace

Region::Region(const TRect& r) {
    // A mirrored rectangle gives the same region as its normal form; an empty one leaves the
    // region empty.
    const TRect n = r.Normalized();
    if (n.IsEmpty()) return;
    bands_.push_back({n.Top, n.Bottom, 0, 1});
    spans_.push_back({n.Left, n.Right});
}

Region Region::roundRect(int x1, int y1, int x2, int y2, int ew, int eh) {
    const TRect r = TRect{x1, y1, x2, y2}.Normalized();
    if (r.IsEmpty()) return {};
    // Semi-axes are cut to half the rectangle's side: on a 10-wide rectangle ew 4 gives a = 2 and
    // ew 30 gives a = 5. A zero axis means square corners.
    const double a = std::min(std::abs(ew), r.Width()) / 2.0;
    const double b = std::min(std::abs(eh), r.Height()) / 2.0;
    if (a <= 0 || b <= 0) return Region(r);
    RegionBuilder builder;
    for (int y = r.Top; y < r.Bottom; ++y) {
        const double cy = y + 0.5;
        double inset = 0; // how far the corner ellipse pulls the row's ends in
        double ey = 0;
        bool corner = false;
        if (cy < r.Top + b) {
            ey = r.Top + b;
            corner = true;
        } else if (cy > r.Bottom - b) {
            ey = r.Bottom - b;
            corner = true;
        }
        if (corner) {
            const double t = (cy - ey) / b;
            if (t * t > 1) continue;
            // The inset is the horizontal gap between the rectangle's side and the ellipse at this
            // row's centre.
            inset = a - a * std::sqrt(1 - t * t);
        }
        const double left = r.Left + inset, right = r.Right - inset;
        // A pixel is in when its centre x + 0.5 lies in [left, right]; xl is the first such column
        // and xr one past the last. Worked: rect (0,0,10,10) with ew = eh = 4, row 0 has t =
        // -0.75, inset about 0.68, so xl = 1 and xr = 9.
        const int xl = std::max(r.Left, int(std::ceil(left - 0.5)));
        const int xr = std::min(r.Right, int(std::floor(right - 0.5)) + 1);
        if (xr <= xl) continue;
        const Span span{xl, xr};
        builder.addBand(y, y + 1, std::span<const Span>(&span, 1));
    }
    return builder.take();
}

Region Region::polygon(std::span<const TPoint> points) {
    if (points.size() < 3) return {};
    int minY = points[0].Y, maxY = points[0].Y;
    for (const TPoint& p : points) {
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    // The edges that cross some row, each from its top end down.
    struct Edge {
        TPoint p, q; // as listed, so every crossing is worked out as before
        int lo, hi;
        int dir;
    };
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TPoint p = points[i], q = points[(i + 1) % points.size()];
        // A horizontal edge meets no row centre; dir is +1 for an edge running down and -1 for one
        // running up, the amount it adds to the winding number.
        if (p.Y == q.Y) continue;
        const bool down = p.Y < q.Y;
        edges.push_back({p, q, down ? p.Y : q.Y, down ? q.Y : p.Y, down ? 1 : -1});
    }
    struct Crossing {
        double x;
        int dir;
    };
    std::vector<Crossing> crossings;
    std::vector<Span> spans;
    RegionBuilder builder;
    for (int y = minY; y < maxY; ++y) {
        const double cy = y + 0.5;
        crossings.clear();
        for (const Edge& e : edges) {
            // lo and hi are whole numbers and cy never is, so this keeps exactly the edges whose
            // row span holds the centre line.
            if (cy < e.lo || cy >= e.hi) continue;
            const double x = e.p.X + (cy - e.p.Y) * double(e.q.X - e.p.X) / double(e.q.Y - e.p.Y);
            // A row crosses a handful of edges: insertion keeps them in order.
            crossings.push_back({x, e.dir});
            for (std::size_t k = crossings.size() - 1; k > 0 && crossings[k - 1].x > x; --k)
                std::swap(crossings[k - 1], crossings[k]);
        }
        // Spans come out in order, so only touching ones need merging.
        spans.clear();
        int winding = 0;
        double start = 0;
        for (const Crossing& c : crossings) {
            const int before = winding;
            winding += c.dir;
            // A span opens where the winding number leaves 0 and closes where it returns to 0.
            if (before == 0 && winding != 0) {
                start = c.x;
            } else if (before != 0 && winding == 0) {
                // Pixels whose centres lie in [start, end). Worked: start 2.3 and end 5.5 give [2,
                // 5), centres 2.5 to 4.5. Crossings too close together to hold a centre give an
                // empty span, which is skipped.
                const Span s{int(std::ceil(start - 0.5)), int(std::ceil(c.x - 0.5))};
                if (s.right <= s.left) continue;
                if (!spans.empty() && spans.back().right >= s.left)
                    spans.back().right = std::max(spans.back().right, s.right);
                else
                    spans.push_back(s);
            }
        }
        builder.addBand(y, y + 1, spans);
    }
    return builder.take();
}

Region Region::combined(const Region& other, RegionOp op) const {
    RegionBuilder builder;
    std::vector<Span> row;
    std::vector<int> edges;
    std::size_t ia = 0, ib = 0;
    const std::vector<Band>& A = bands_;
    const std::vector<Band>& B = other.bands_;
    int y = INT32_MAX;
    if (!A.empty()) y = A[0].top;
    if (!B.empty()) y = std::min(y, B[0].top);
    while (ia < A.size() || ib < B.size()) {
        // Skip bands that end at or above y, then find the next edge below y.
        while (ia < A.size() && A[ia].bottom <= y)
            ++ia;
        while (ib < B.size() && B[ib].bottom <= y)
            ++ib;
        if (ia >= A.size() && ib >= B.size()) break;
        // next is the nearest point where either side changes, a current band's bottom or a
        // pending band's top, so [y, next) has fixed spans on both sides. Worked: A [0,10) and B
        // [5,15) give slices [0,5) A only, [5,10) both, [10,15) B only; slices in neither are
        // skipped, and an empty result is dropped by addBand.
        const bool inA = ia < A.size() && A[ia].top <= y;
        const bool inB = ib < B.size() && B[ib].top <= y;
        int next = INT32_MAX;
        if (ia < A.size()) next = std::min(next, inA ? A[ia].bottom : A[ia].top);
        if (ib < B.size()) next = std::min(next, inB ? B[ib].bottom : B[ib].top);
        if (inA || inB) {
            combineSpans(inA ? spans(A[ia]) : std::span<const Span>(),
                         inB ? other.spans(B[ib]) : std::span<const Span>(), op, edges, row);
            builder.addBand(y, next, row);
        }
        y = next;
    }
    return builder.take();
}

Region Region::translated(int dx, int dy) const {
    Region r = *this;
    for (Band& b : r.bands_) {
        b.top += dy;
        b.bottom += dy;
    }
    for (Span& s : r.spans_) {
        s.left += dx;
        s.right += dx;
    }
    return r;
}

const Region::Band* Region::bandAt(int y) const {
    // The first band whose bottom lies below y is the only candidate; if it starts below y, y lies
    // in a gap.
    auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                               [](int v, const Band& b) { return v < b.bottom; });
    if (it == bands_.end() || it->top > y) return nullptr;
    return &*it;
}

bool Region::contains(int x, int y) const {
    const Band* band = bandAt(y);
    if (!band) return false;
    const auto row = spans(*band);
    auto it = std::upper_bound(row.begin(), row.end(), x,
                               [](int v, const Span& s) { return v < s.right; });
    return it != row.end() && it->left <= x;
}

long long Region::area() const {
    long long total = 0;
    for (const Band& b : bands_)
        for (const Span& s : spans(b))
            total += (long long)(b.bottom - b.top) * (s.right - s.left);
    return total;
}

TRect Region::bounds() const {
    if (bands_.empty()) return {};
    // Left and right come from each band's first and last span, since spans are sorted and no band
    // is empty.
    TRect r{INT32_MAX, bands_.front().top, INT32_MIN, bands_.back().bottom};
    for (const Band& b : bands_) {
        const auto row = spans(b);
        r.Left = std::min(r.Left, row.front().left);
        r.Right = std::max(r.Right, row.back().right);
    }
    return r;
}

bool operator==(const Region& a, const Region& b) {
    // Equal pixel sets have equal bands, so comparing band by band suffices; spans are compared by
    // content because their storage index first can differ.
    if (a.bands_.size() != b.bands_.size()) return false;
    for (std::size_t i = 0; i < a.bands_.size(); ++i) {
        const Region::Band &x = a.bands_[i], &y = b.bands_[i];
        if (x.top != y.top || x.bottom != y.bottom || x.count != y.count) return false;
        const auto sx = a.spans(x), sy = b.spans(y);
        if (!std::equal(sx.begin(), sx.end(), sy.begin())) return false;
    }
    return true;
}

} // namespace orvel
