/*
 * Turns a rectangle style and one frame's extents into a plan of up to four stretch copies of the
 * incoming picture. Each row of kPlans is tagged with a style number and holds a function that
 * computes the copies from the frame size (W, H) and the wipe extents (X, Y). PlanRectStyle finds
 * the style's entry in the style table and calls the row that entry's plan index names. A
 * compile-time check ties each rectangle style to its row, so reordering the rows or the table
 * fails the build instead of drawing the wrong style.
 */
#include "transitions/rect_styles.h"

#include <cassert>
#include <initializer_list>

#include "transitions/style_table.h"

namespace orvel {
namespace {

using Plan = RectPlan (*)(const FrameExtents&);

// Keeps the list's order, which is the drawing order, so the last piece listed becomes the
// completion step's piece. No list here has more than the four pieces RectPlan holds.
RectPlan Pieces(std::initializer_list<CopyPiece> list) {
    RectPlan plan;
    for (const CopyPiece& piece : list)
        plan.pieces[plan.count++] = piece;
    return plan;
}

// One copy whose source is the whole picture, or the same rectangle as D.
RectPlan Whole(const FrameExtents& e, TRect d) {
    // The whole picture is stretched or squeezed into d. For style 1 with W = 400 and X = 100, d
    // is columns 300..400, so the full picture is squeezed into the right-hand 100 columns.
    return Pieces({{d, {0, 0, e.W, e.H}}});
}
RectPlan Same(TRect d) {
    // Source and destination are the same rectangle, so the picture is uncovered in place at its
    // own scale.
    return Pieces({{d, d}});
}

// Width of the mirrored band ahead of a wipe of extent x over a side of length
// w, as the page-turn styles use it: it grows with the wipe, holds a tenth of
// the side and shrinks to nothing at the end.
int PageBand(int x, int w) {
    // For w = 500 the band holds at w / 10 = 50 while x stays in 100..400. At x = 40 the first
    // branch gives Half(40), and at x = 450 the second gives Half(50).
    if (x < w / 5) return Half(x);
    if (x + w / 5 > w) return Half(w - x);
    return w / 10;
}

// clang-format off
// Each row is tagged with the style it was written for; a style's row is
// named by its entry in the style table.
struct PlanRow {
    int style;
    Plan plan;
};

// Destinations may reach past the frame, which is how the slides keep the picture at full size.
// For style 3 with W = 400 and X = 100, D spans columns 300..700, so only the picture's left 100
// columns are in frame.
constexpr PlanRow kPlans[] = {
  // 1..17: horizontal
  {1, [](const FrameExtents& e) { return Whole(e, {e.W - e.X, 0, e.W, e.H}); }},
  {2, [](const FrameExtents& e) { return Whole(e, {0, 0, e.X, e.H}); }},
  {3, [](const FrameExtents& e) { return Whole(e, {e.W - e.X, 0, 2 * e.W - e.X, e.H}); }},
  {4, [](const FrameExtents& e) { return Whole(e, {e.X - e.W, 0, e.X, e.H}); }},
  {5, [](const FrameExtents& e) { return Same({0, 0, e.X, e.H}); }},
  {6, [](const FrameExtents& e) { return Same({e.W - e.X, 0, e.W, e.H}); }},
  {7, [](const FrameExtents& e) { return Pieces({{{0, 0, 2 * e.W - e.X, e.H}, {0, 0, e.X, e.H}}}); }},
  {8, [](const FrameExtents& e) { return Pieces({{{e.X - e.W, 0, e.W, e.H}, {e.W - e.X, 0, e.W, e.H}}}); }},
  {9, [](const FrameExtents& e) {
    // The destination is wider than the frame, and its source is the centred band of width X, so
    // the middle of the picture is magnified and spreads outward as X grows.
    return Pieces({{{e.X - e.W, 0, 2 * e.W - e.X, e.H}, {Half(e.W - e.X), 0, Half(e.W + e.X), e.H}}});
  }},
  {10, [](const FrameExtents& e) { return Whole(e, {Half(e.W - e.X), 0, Half(e.W + e.X), e.H}); }},
  {11, [](const FrameExtents& e) { return Same({Half(e.W - e.X), 0, Half(e.W + e.X), e.H}); }},
  {12, [](const FrameExtents& e) {
    const TRect left{0, 0, Half(e.X) + 1, e.H}, right{e.W - Half(e.X) - 1, 0, e.W, e.H};
    return Pieces({{left, left}, {right, right}});
  }},
  {13, [](const FrameExtents& e) {
    // Each half of the picture is squeezed into a band growing from its own side.
    return Pieces({{{0, 0, Half(e.X) + 1, e.H}, {0, 0, Half(e.W) + 1, e.H}},
                   {{e.W - Half(e.X) - 1, 0, e.W, e.H}, {Half(e.W), 0, e.W, e.H}}});
  }},
  {14, [](const FrameExtents& e) {
    // The mirrored band lies just ahead of the wipe edge at X and copies the strip of equal width
    // beyond its far edge E, flipped horizontally. For W = 500 and X = 300, E = 350, so D is
    // 300..350 and S is 350..400.
    const int E = e.X + PageBand(e.X, e.W);
    return Pieces({{{e.X, 0, E, e.H}, {E, 0, 2 * E - e.X, e.H}, true, false},
                   {{0, 0, e.X, e.H}, {0, 0, e.X, e.H}}});
  }},
  {15, [](const FrameExtents& e) {
    // This mirrors style 14 for a wipe from the right: the band runs from F up to the wipe edge,
    // and its source is the equal strip just left of F.
    const int edge = e.W - e.X, F = edge - PageBand(e.X, e.W);
    return Pieces({{{F, 0, edge, e.H}, {2 * F - edge, 0, F, e.H}, true, false},
                   {{edge, 0, e.W, e.H}, {edge, 0, e.W, e.H}}});
  }},
  {16, [](const FrameExtents& e) {
    // Everything left of X is shown in place. The rest of the frame is smeared from the strip just
    // beyond X that is a twentieth of the width; for W = 400 that strip is 20 columns wide.
    return Pieces({{{0, 0, e.X, e.H}, {0, 0, e.X, e.H}},
                   {{e.X, 0, e.W, e.H}, {e.X, 0, e.X + e.W / 20, e.H}}});
  }},
  {17, [](const FrameExtents& e) {
    const int edge = e.W - e.X;
    return Pieces({{{edge, 0, e.W, e.H}, {edge, 0, e.W, e.H}},
                   {{0, 0, edge, e.H}, {edge - e.W / 20, 0, edge, e.H}}});
  }},
  // 18..34: vertical
  {18, [](const FrameExtents& e) { return Whole(e, {0, e.H - e.Y, e.W, e.H}); }},
  {19, [](const FrameExtents& e) { return Whole(e, {0, 0, e.W, e.Y}); }},
  {20, [](const FrameExtents& e) { return Whole(e, {0, e.H - e.Y, e.W, 2 * e.H - e.Y}); }},
  {21, [](const FrameExtents& e) { return Whole(e, {0, e.Y - e.H, e.W, e.Y}); }},
  {22, [](const FrameExtents& e) { return Same({0, 0, e.W, e.Y}); }},
  {23, [](const FrameExtents& e) { return Same({0, e.H - e.Y, e.W, e.H}); }},
  {24, [](const FrameExtents& e) { return Pieces({{{0, 0, e.W, 2 * e.H - e.Y}, {0, 0, e.W, e.Y}}}); }},
  {25, [](const FrameExtents& e) { return Pieces({{{0, e.Y - e.H, e.W, e.H}, {0, e.H - e.Y, e.W, e.H}}}); }},
  {26, [](const FrameExtents& e) {
    return Pieces({{{0, e.Y - e.H, e.W, 2 * e.H - e.Y}, {0, Half(e.H - e.Y), e.W, Half(e.H + e.Y)}}});
  }},
  {27, [](const FrameExtents& e) { return Whole(e, {0, Half(e.H - e.Y), e.W, Half(e.H + e.Y)}); }},
  {28, [](const FrameExtents& e) { return Same({0, Half(e.H - e.Y), e.W, Half(e.H + e.Y)}); }},
  {29, [](const FrameExtents& e) {
    const TRect top{0, 0, e.W, Half(e.Y) + 1}, bottom{0, e.H - Half(e.Y) - 1, e.W, e.H};
    return Pieces({{top, top}, {bottom, bottom}});
  }},
  {30, [](const FrameExtents& e) {
    return Pieces({{{0, 0, e.W, Half(e.Y) + 1}, {0, 0, e.W, Half(e.H) + 1}},
                   {{0, e.H - Half(e.Y) - 1, e.W, e.H}, {0, Half(e.H), e.W, e.H}}});
  }},
  {31, [](const FrameExtents& e) {
    // This is the vertical counterpart of style 14: the band below the edge at Y is mirrored in Y
    // from the strip beyond E.
    const int E = e.Y + PageBand(e.Y, e.H);
    return Pieces({{{0, e.Y, e.W, E}, {0, E, e.W, 2 * E - e.Y}, false, true},
                   {{0, 0, e.W, e.Y}, {0, 0, e.W, e.Y}}});
  }},
  {32, [](const FrameExtents& e) {
    const int edge = e.H - e.Y, F = edge - PageBand(e.Y, e.H);
    return Pieces({{{0, F, e.W, edge}, {0, 2 * F - edge, e.W, F}, false, true},
                   {{0, edge, e.W, e.H}, {0, edge, e.W, e.H}}});
  }},
  {33, [](const FrameExtents& e) {
    // This is the vertical counterpart of style 16: the rows below Y are smeared from a strip H /
    // 20 rows tall.
    return Pieces({{{0, 0, e.W, e.Y}, {0, 0, e.W, e.Y}},
                   {{0, e.Y, e.W, e.H}, {0, e.Y, e.W, e.Y + e.H / 20}}});
  }},
  {34, [](const FrameExtents& e) {
    const int edge = e.H - e.Y;
    return Pieces({{{0, edge, e.W, e.H}, {0, edge, e.W, e.H}},
                   {{0, 0, e.W, edge}, {0, edge - e.H / 20, e.W, edge}}});
  }},
  // 35..53: corners and centre
  {35, [](const FrameExtents& e) { return Whole(e, {e.W - e.X, e.H - e.Y, e.W, e.H}); }},
  {36, [](const FrameExtents& e) { return Whole(e, {e.W - e.X, 0, e.W, e.Y}); }},
  {37, [](const FrameExtents& e) { return Whole(e, {0, 0, e.X, e.Y}); }},
  {38, [](const FrameExtents& e) { return Whole(e, {0, e.H - e.Y, e.X, e.H}); }},
  {39, [](const FrameExtents& e) { return Whole(e, {e.W - e.X, e.H - e.Y, 2 * e.W - e.X, 2 * e.H - e.Y}); }},
  {40, [](const FrameExtents& e) { return Whole(e, {e.W - e.X, e.Y - e.H, 2 * e.W - e.X, e.Y}); }},
  {41, [](const FrameExtents& e) { return Whole(e, {e.X - e.W, e.Y - e.H, e.X, e.Y}); }},
  {42, [](const FrameExtents& e) { return Whole(e, {e.X - e.W, e.H - e.Y, e.X, 2 * e.H - e.Y}); }},
  {43, [](const FrameExtents& e) { return Same({0, 0, e.X, e.Y}); }},
  {44, [](const FrameExtents& e) { return Same({0, e.H - e.Y, e.X, e.H}); }},
  {45, [](const FrameExtents& e) { return Same({e.W - e.X, e.H - e.Y, e.W, e.H}); }},
  {46, [](const FrameExtents& e) { return Same({e.W - e.X, 0, e.W, e.Y}); }},
  {47, [](const FrameExtents& e) { return Pieces({{{0, 0, 2 * e.W - e.X, 2 * e.H - e.Y}, {0, 0, e.X, e.Y}}}); }},
  {48, [](const FrameExtents& e) {
    return Pieces({{{0, e.Y - e.H, 2 * e.W - e.X, e.H}, {0, e.H - e.Y, e.X, e.H}}});
  }},
  {49, [](const FrameExtents& e) {
    return Pieces({{{e.X - e.W, e.Y - e.H, e.W, e.H}, {e.W - e.X, e.H - e.Y, e.W, e.H}}});
  }},
  {50, [](const FrameExtents& e) {
    return Pieces({{{e.X - e.W, 0, e.W, 2 * e.H - e.Y}, {e.W - e.X, 0, e.W, e.Y}}});
  }},
  {51, [](const FrameExtents& e) {
    // This is style 9 in both axes: a centred box of the picture, X by Y, is magnified over an
    // area that reaches past the frame.
    return Pieces({{{e.X - e.W, e.Y - e.H, 2 * e.W - e.X, 2 * e.H - e.Y},
                    {Half(e.W - e.X), Half(e.H - e.Y), Half(e.W + e.X), Half(e.H + e.Y)}}});
  }},
  {52, [](const FrameExtents& e) {
    return Whole(e, {Half(e.W - e.X), Half(e.H - e.Y), Half(e.W + e.X), Half(e.H + e.Y)});
  }},
  {53, [](const FrameExtents& e) { return Same({Half(e.W - e.X), Half(e.H - e.Y), Half(e.W + e.X), Half(e.H + e.Y)}); }},
  // 54..57: four pieces
  {54, [](const FrameExtents& e) {
    const int hx = Half(e.X), hy = Half(e.Y);
    // Four bands grow inward from the top, bottom, left and right edges, each uncovering the
    // picture in place.
    const TRect a{0, 0, e.W, hy}, b{0, e.H - hy, e.W, e.H}, c{0, 0, hx, e.H}, d{e.W - hx, 0, e.W, e.H};
    return Pieces({{a, a}, {b, b}, {c, c}, {d, d}});
  }},
  {55, [](const FrameExtents& e) {
    const int hx = Half(e.X) + 1, hy = Half(e.Y) + 1;
    const TRect a{0, 0, hx, hy}, b{0, e.H - hy, hx, e.H}, c{e.W - hx, e.H - hy, e.W, e.H}, d{e.W - hx, 0, e.W, hy};
    return Pieces({{a, a}, {b, b}, {c, c}, {d, d}});
  }},
  {56, [](const FrameExtents& e) {
    const int hx = Half(e.X), hy = Half(e.Y), hw = Half(e.W), hh = Half(e.H);
    // Each quadrant of the picture is squeezed into a box growing from its own corner.
    return Pieces({{{0, 0, hx + 1, hy + 1}, {0, 0, hw + 1, hh + 1}},
                   {{0, e.H - hy, hx + 1, e.H}, {0, hh + 1, hw + 1, e.H}},
                   {{e.W - hx, e.H - hy, e.W, e.H}, {hw + 1, hh + 1, e.W, e.H}},
                   {{e.W - hx, 0, e.W, hy + 1}, {hw + 1, 0, e.W, hh + 1}}});
  }},
  {57, [](const FrameExtents& e) {
    const int hw = Half(e.W), hh = Half(e.H);
    // Each quadrant enters at about its own size along a different side: top-left from the left,
    // top-right from the top, bottom-right from the right and bottom-left from the bottom.
    return Pieces({{{Half(e.X - e.W), 0, Half(e.X) + 1, hh + 1}, {0, 0, hw + 1, hh + 1}},
                   {{hw - 1, Half(e.Y - e.H), e.W, Half(e.Y) + 1}, {hw - 1, 0, e.W, hh + 1}},
                   {{e.W - Half(e.X), hh - 1, e.W + Half(e.W - e.X), e.H}, {hw + 1, hh - 1, e.W, e.H}},
                   {{0, e.H - Half(e.Y), hw + 1, e.H + Half(e.H - e.Y)}, {0, hh + 1, hw + 1, e.H}}});
  }},
};
// clang-format on

// Every rectangle style names the row written for it.
constexpr bool RowsMatchTheTable() {
    // Only styles of the RectCopy family are checked. Every such style's plan index must fall
    // inside kPlans and name the row tagged with that style's number.
    for (int s = 0; s < kStyleCount; ++s) {
        const StyleEntry& entry = StyleOf(s);
        if (entry.family != StyleFamily::RectCopy) continue;
        if (entry.plan >= std::size(kPlans) || kPlans[entry.plan].style != s) return false;
    }
    return true;
}
static_assert(RowsMatchTheTable(), "each rectangle style names the plan row tagged with it");

} // namespace

RectPlan PlanRectStyle(int style, const FrameExtents& e) {
    assert(StyleOf(style).family == StyleFamily::RectCopy);
    // The row is found through the style table's plan index, not by the style's number. The caller
    // must pass a rectangle style, which the assert checks only where asserts are enabled.
    return kPlans[StyleOf(style).plan].plan(e);
}

} // namespace orvel
