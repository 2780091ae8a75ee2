// The region builders against the straightforward construction: every piece
// each style lists painted into a grid of pixels. Both must give the same
// pixel set, draw the generator the same number of times, and leave it in the
// same state, on frames of every shape including one pixel wide or high.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/mul_div.h"
#include "base/random.h"
#include "transitions/frame_extents.h"
#include "transitions/rect_union.h"
#include "transitions/region_builders.h"
#include "transitions/style_table.h"

namespace orvel {
namespace {

// Pixels of a W by H frame, painted by rectangles cut to it.
class Grid {
  public:
    // A zero or negative side is clamped to zero, so the grid then holds no pixels. Pixels are
    // kept row by row in a vector of flags indexed y * w + x.
    Grid(int w, int h)
        : w_(w), h_(h), in_(std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0))) {}

    // Paints the half-open rectangle [x0, x1) by [y0, y1), cut to the frame, so an empty or
    // inverted rectangle paints nothing. For example, Fill(-2, 0, 3, 1) on a 5 by 1 grid sets x =
    // 0, 1 and 2.
    void Fill(int x0, int y0, int x1, int y1) {
        for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, w_); ++x)
                in_[Index(x, y)] = true;
    }

    // Paints every span of every band over the band's rows, so a region and a grid can be compared
    // pixel for pixel.
    void Fill(const Region& r) {
        for (const Region::Band& band : r.bands())
            for (const Region::Span& s : r.spans(band))
                Fill(s.left, band.top, s.right, band.bottom);
    }

    // Indexes the other grid by this grid's size, so both must have the same width and height.
    void Keep(const Grid& other) { // intersection
        for (std::size_t i = 0; i < in_.size(); ++i)
            in_[i] = in_[i] && other.in_[i];
    }

    // Turns each row into a one-row band of half-open spans. For example, the row 1 1 0 1 gives
    // the spans {0,2} and {3,4}.
    Region ToRegion() const {
        RegionBuilder builder;
        std::vector<Region::Span> spans;
        for (int y = 0; y < h_; ++y) {
            spans.clear();
            for (int x = 0; x < w_; ++x) {
                if (!in_[Index(x, y)]) continue;
                // A set pixel next to the last span's right end lengthens that span instead of
                // starting a new one.
                if (!spans.empty() && spans.back().right == x)
                    ++spans.back().right;
                else
                    spans.push_back({x, x + 1});
            }
            // Every row is passed to the builder, with no spans when none of its pixels is set.
            builder.addBand(y, y + 1, spans);
        }
        return builder.take();
    }

  private:
    std::size_t Index(int x, int y) const {
        return std::size_t(y) * std::size_t(w_) + std::size_t(x);
    }
    int w_, h_;
    std::vector<bool> in_;
};

using Place = std::function<void(int a0, int a1, int c0, int c1)>;

// The pieces of each family as they are listed, in the order they draw.
void CombPieces(int A, int along, int across, int N, int mode, const Place& place) {
    // Mode 0 lists no pieces, so this axis adds nothing.
    if (mode == 0) return;
    // Past the full length, each strip of ten covers the whole length in its first five rows and
    // the overrun A - along in its next five. For example, along 100 and A 130 in mode 1 place
    // 70..100.
    if (A > along) {
        for (int r = 5; r < across + 5; r += 10) {
            place(0, along, r - 5, r);
            if (mode == 1 || mode == 4)
                place(2 * along - A, along, r, r + 5);
            else if (mode == 2 || mode == 5)
                place(0, A - along, r, r + 5);
        }
        return;
    }
    // With a lag N, an extent within N of the end snaps to the full length. For example, along
    // 100, A 95 and N 10 give A = 100.
    if (A + N > along) A = along;
    // The bound across + 5 keeps a last, partial strip; Fill cuts it to the frame.
    for (int r = 0; r < across + 5; r += 10) {
        if (mode == 1 || mode == 5) place(along - A, along, r, r + 5);
        if (mode == 2 || mode == 4) place(0, A, r, r + 5);
        // Mode 3 alternates the sides: the far end in the first five rows of each ten, the near
        // end in the next five.
        if (mode == 3) {
            place(along - A, along, r, r + 5);
            place(0, A, r + 5, r + 10);
        }
    }
}

// The first draw is held in a local so that the two draws happen in a fixed order, because the
// order of evaluation of the two operands of a subtraction is not specified.
int Jitter(int j) {
    const int r1 = Random(j);
    return r1 - Random(j);
}

void RaggedPieces(int A, int along, int across, int mode, const Place& place) {
    if (mode == 0) return;
    // The jitter shrinks to nothing once the extent reaches the full length.
    const int j = A < along ? along / 7 : 0;
    // Strips start every five pixels but reach 5 + across % 5, so they overlap. For example,
    // across 23 gives strips 8 high at 0, 5, ..., 20.
    const int reach = 5 + across % 5;
    for (int c = 0; c < across; c += 5) {
        const int c1 = c + reach;
        if (mode == 1) place(along - A + Jitter(j), along, c, c1);
        if (mode == 2) place(0, A + Jitter(j), c, c1);
        // Mode 3 grows out from the middle in two pieces; mode 4 closes in from both ends. Each of
        // these draws the jitter twice per strip, in statement order.
        if (mode == 3) {
            const int inner = (along - A + Jitter(j)) / 2;
            const int outer = (along + A + Jitter(j)) / 2;
            place(inner, along / 2, c, c1);
            place(along / 2, outer, c, c1);
        }
        if (mode == 4) {
            const int far = along - (A + Jitter(j)) / 2;
            const int near = (A + Jitter(j)) / 2;
            place(far, along, c, c1);
            place(0, near, c, c1);
        }
    }
}

void SparklePieces(int A, int along, int across, int mode, const Place& place) {
    if (mode == 0) return;
    // For example, along 1013 gives e 101, block width f 5, n 20 blocks and thr 15; along 400
    // gives e 40, f 2, n 20 and thr 15.
    const int e = A < along ? along / 10 : 0;
    const int f = std::max(e / 20, 2);
    const int n = e / f;
    const int thr = ((3 * e) / f) / 4;
    // Strips step by f / 2, which is at least 1 because f is at least 2. With f = 5 the step is 2,
    // so strips overlap by 3, more than half.
    for (int c = 0; c < across; c += f / 2) {
        if (mode == 1)
            place(along - A, along, c, c + f);
        else
            place(0, A, c, c + f);
        // Every k makes one draw whether or not its block is placed. Blocks up to thr accept two
        // draw values, farther ones only zero. Walking k down from n fixes the order of the draws.
        for (int k = n; k >= 1; --k) {
            const int draw = Random(k);
            if (!(k <= thr ? draw <= 1 : draw == 0)) continue;
            // Block k lies just beyond the front of the extent, k blocks out.
            if (mode == 1)
                place(along - A - k * f, along - A - (k - 1) * f, c, c + f);
            else
                place(A + (k - 1) * f, A + k * f, c, c + f);
        }
    }
}

using Axis = std::function<void(int A, int along, int across, int mode, const Place&)>;

// Both axes of a family painted into one grid: horizontal pieces first.
Grid Paint(const Axis& axis, int A, int B, int W, int H, int hMode, int vMode) {
    // The vertical pass swaps the coordinates in its callback. The horizontal pass runs first, so
    // the draws keep the builders' order.
    Grid g(W, H);
    axis(A, W, H, hMode, [&](int a0, int a1, int c0, int c1) { g.Fill(a0, c0, a1, c1); });
    axis(B, H, W, vMode, [&](int a0, int a1, int c0, int c1) { g.Fill(c0, a0, c1, a1); });
    return g;
}

// The triangle as the polygon through its corners.
Region Polygon(const std::array<int, 6>& t) {
    // The first corner is repeated to close the outline.
    const std::array<TPoint, 4> points{{{t[0], t[1]}, {t[2], t[3]}, {t[4], t[5]}, {t[0], t[1]}}};
    return Region::polygon(points);
}

Grid PaintTriangles(std::initializer_list<std::array<int, 6>> triangles, int W, int H) {
    Grid g(W, H);
    for (const auto& t : triangles)
        g.Fill(Polygon(t));
    return g;
}

Region ReferenceWedge(int style, const FrameExtents& e) {
    const int W = e.W, H = e.H, X = e.X, Y = e.Y, cx = Half(W), cy = Half(H);
    switch (style) {
    case 110:
        // A triangle in the top-left corner with legs 2X across and 2Y down.
        return PaintTriangles({{0, 0, 2 * X, 0, 0, 2 * Y}}, W, H).ToRegion();
    case 111:
        return PaintTriangles({{W, 0, W - 2 * X, 0, W, 2 * Y}}, W, H).ToRegion();
    case 112:
        return PaintTriangles({{0, H, 2 * X, H, 0, H - 2 * Y}}, W, H).ToRegion();
    case 113:
        return PaintTriangles({{W, H, W - 2 * X, H, W, H - 2 * Y}}, W, H).ToRegion();
    case 114:
        // A triangle on the left edge with its apex X along the bottom, and one on the right edge
        // with its apex X in from the top.
        return PaintTriangles({{0, H, 0, 0, X, H}, {W, H, W, 0, W - X, 0}}, W, H).ToRegion();
    case 115:
        return PaintTriangles({{W, 0, 0, 0, W, Y}, {W, H, 0, H, 0, H - Y}}, W, H).ToRegion();
    case 116:
        // Four triangles, each with one corner at the centre (cx, cy).
        return PaintTriangles({{cx, cy, 0, H, 0, H - Y},
                               {0, 0, X, 0, cx, cy},
                               {W - X, H, cx, cy, W, H},
                               {cx, cy, W, 0, W, Y}},
                              W, H)
            .ToRegion();
    default: { // 117
        // A ten by ten lattice of small triangles, with legs s and t = s * H / W. For example, W
        // 200, H 100 and X 50 give s 10 and t 5.
        const int s = X / 5, t = MulDiv(s, H, W);
        Grid g(W, H);
        for (int i = 0; i <= 9; ++i)
            for (int j = 0; j <= 9; ++j)
                g.Fill(Polygon({0, 0, s, 0, 0, t}).translated((j * W) / 10, (i * H) / 10));
        return g.ToRegion();
    }
    }
}

Region ReferenceRegion(int style, const FrameExtents& e) {
    const StyleEntry& s = StyleOf(style);
    // The lag joins only for styles that set it.
    const int A = s.xScale * e.X, B = s.yScale * e.Y, N = s.lag ? e.N : 0;
    const Axis comb = [N](int a, int along, int across, int mode, const Place& place) {
        CombPieces(a, along, across, N, mode, place);
    };
    switch (s.family) {
    case StyleFamily::Comb:
        return Paint(comb, A, B, e.W, e.H, s.hMode, s.vMode).ToRegion();
    // Keeps the pixels covered by both opposite-end modes.
    case StyleFamily::CombMeet: {
        Grid g = Paint(comb, A, B, e.W, e.H, 1, 1);
        g.Keep(Paint(comb, A, B, e.W, e.H, 2, 2));
        return g.ToRegion();
    }
    case StyleFamily::Ragged:
        return Paint(RaggedPieces, A, B, e.W, e.H, s.hMode, s.vMode).ToRegion();
    case StyleFamily::Sparkle:
        return Paint(SparklePieces, A, B, e.W, e.H, s.hMode, s.vMode).ToRegion();
    case StyleFamily::Wedge:
        return ReferenceWedge(style, e);
    case StyleFamily::Dissolve: {
        // One draw per cell, columns outer. Each chosen cell paints a square of side 2 * side
        // ending at the cell's far corner. For example, 100 by 100 at p 37 gives side 2 + 3 = 5.
        const int p = e.p, side = std::max(std::min(e.W, e.H) / 50 + p / 10, 1);
        Grid g(e.W, e.H);
        for (int x = 0; x < e.W; x += side)
            for (int y = 0; y < e.H; y += side)
                if (Random(100) < p) g.Fill(x - side, y - side, x + side, y + side);
        return g.ToRegion();
    }
    // Other families are skipped by Rebuilt and never reach this case.
    default:
        return {};
    }
}

bool Rebuilt(StyleFamily f) {
    return f == StyleFamily::Comb || f == StyleFamily::CombMeet || f == StyleFamily::Ragged ||
           f == StyleFamily::Sparkle || f == StyleFamily::Wedge || f == StyleFamily::Dissolve;
}

TEST(RegionBuilders, SamePixelsAndDrawsAsEveryListedPiece) {
    struct Size {
        int w, h;
    };
    // Odd, portrait, one-pixel and not-a-multiple-of-five sides, one large
    // enough for many strips, fringe blocks and overlapping wedge cells, and
    // sides whose fringe blocks are 3 and 5 wide, so that strips of an odd
    // height overlap by more than half.
    const Size sizes[] = {{1, 1},    {1, 9},    {9, 1},     {2, 3},     {7, 12},   {30, 10},
                          {64, 48},  {101, 67}, {67, 101},  {203, 157}, {160, 23}, {400, 300},
                          {640, 37}, {37, 640}, {1013, 29}, {29, 1013}};
    const int progresses[] = {0, 1, 5, 37, 50, 73, 96, 99, 100};
    const int steps[] = {4, 30};
    const std::uint32_t seeds[] = {1, 0x9e3779b9u};
    for (int style = 0; style < kStyleCount; ++style) {
        if (!Rebuilt(StyleOf(style).family)) continue;
        for (const Size& size : sizes)
            for (int p : progresses)
                for (int step : steps)
                    for (std::uint32_t seed : seeds) {
                        // The same seed before each construction, then the final seeds are
                        // compared, so a builder that draws a different number of times fails even
                        // with equal pixels.
                        const FrameExtents e = ComputeExtents(size.w, size.h, p, step);
                        SetRandSeed(seed);
                        const Region expected = ReferenceRegion(style, e);
                        const std::uint32_t expectedSeed = RandSeed();
                        SetRandSeed(seed);
                        const Region got = StyleRegion(style, e);
                        const std::string what =
                            "style " + std::to_string(style) + " " + std::to_string(size.w) + "x" +
                            std::to_string(size.h) + " p " + std::to_string(p) + " step " +
                            std::to_string(step) + " seed " + std::to_string(seed);
                        ASSERT_TRUE(got == expected) << what;
                        ASSERT_EQ(RandSeed(), expectedSeed) << what;
                    }
    }
}

TEST(TriangleRegion, SamePixelsAsThePolygon) {
    // Corners in every order, on and off the grid of the frame, including flat,
    // one-row, collinear and single-point triangles and edges whose crossings
    // land exactly on a pixel boundary.
    SetRandSeed(11);
    // Listed cases first, then random ones appended from the seeded generator.
    std::vector<std::array<int, 6>> triangles = {
        {0, 0, 0, 0, 0, 0}, {0, 0, 10, 0, 5, 0},   {0, 0, 10, 1, 3, 0},   {0, 0, 4, 4, 8, 8},
        {0, 0, 3, 7, 0, 7}, {5, 0, 0, 10, 10, 10}, {10, 10, 0, 10, 5, 0}, {-7, -3, 20, 9, 4, 30},
        {0, 0, 1, 2, 2, 4}, {3, 1, 3, 9, 3, 5},    {0, 0, 2, 1, 1, 3},
    };
    for (int i = 0; i < 500; ++i) {
        std::array<int, 6> t;
        for (int& v : t)
            v = Random(41) - 10;
        triangles.push_back(t);
    }
    for (const auto& t : triangles)
        EXPECT_TRUE(TriangleRegion(t[0], t[1], t[2], t[3], t[4], t[5]) == Polygon(t))
            << t[0] << "," << t[1] << " " << t[2] << "," << t[3] << " " << t[4] << "," << t[5];
}

TEST(RectUnion, EqualsThePaintedRectangles) {
    // Rectangles at random, partly outside the frame, some empty, listed in
    // no order, from the top down, and all on one row.
    SetRandSeed(7);
    for (int round = 0; round < 300; ++round) {
        const int W = 1 + Random(60), H = 1 + Random(60), n = Random(40);
        // The grid's left and top are cut to within by hand, and its right and bottom by the
        // grid's own W and H.
        const TRect within{Random(3), Random(3), W, H}; // the grid holds the frame
        std::vector<TRect> rects;
        for (int i = 0; i < n; ++i) {
            const int x = Random(W + 20) - 10, y = Random(H + 20) - 10;
            // Random(25) - 2 can give a zero or negative size. The grid skips such empty
            // rectangles, so the union must add no pixels for them either.
            rects.push_back({x, y, x + Random(25) - 2, y + Random(25) - 2});
        }
        // Each round falls into one of three arrangements: listed in no order, sorted by top, or
        // all on rows 3 to 7.
        if (round % 3 == 1)
            std::sort(rects.begin(), rects.end(),
                      [](const TRect& a, const TRect& b) { return a.Top < b.Top; });
        if (round % 3 == 2)
            for (TRect& r : rects)
                r = {r.Left, 3, r.Right, 7};
        RectUnion u;
        Grid g(W, H);
        for (const TRect& r : rects) {
            u.Add(r);
            if (!r.IsEmpty())
                g.Fill(std::max(r.Left, within.Left), std::max(r.Top, within.Top), r.Right,
                       r.Bottom);
        }
        EXPECT_TRUE(u.Build(within) == g.ToRegion()) << round;
    }
}

} // namespace
} // namespace orvel
