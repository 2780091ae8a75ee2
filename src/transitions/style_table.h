#pragma once
// The catalogue of the transition styles: each style number names a family
// and the family's arguments, one row a style. A new style is a row here and,
// where its family draws it from a list of variants, one more variant in the
// family's file.

#include <array>
#include <cassert>
#include <cstdint>

#include "transitions/style_numbers.h"

namespace orvel {

enum class StyleFamily : std::uint8_t {
    Custom,     // 0: the caller's OnCustomDraw, or the picture at once
    RectCopy,   // wipes, slides, squeezes and stretches by rectangle copies
    RoundFront, // rounded-rectangle fronts and irises
    Comb,       // five-pixel bands arriving in two phases
    CombMeet,   // 99: where two combs have both arrived
    Ragged,     // five-pixel strips with jittered ends
    Wedge,      // triangles
    CrossFade,  // 118
    Swing,      // the picture turned into place about a corner
    Sparkle,    // wipes with a fringe of random blocks
    Dissolve,   // 127: random squares
};

// The corner just outside the frame that a swing-in turns about.
enum class Pivot : std::uint8_t { TopLeft, BottomLeft, TopRight, BottomRight };

// How a style reads the frame's extents: A = xScale * X, B = yScale * Y, the
// lag N used or not, and a mode per axis (0 adds nothing on that axis). A
// rectangle style names its row of the copy plans, a rounded front or a wedge
// its shape, a swing-in its pivot.
struct StyleEntry {
    StyleFamily family = StyleFamily::Custom;
    std::uint8_t xScale = 0, yScale = 0;
    bool lag = false;
    std::uint8_t hMode = 0, vMode = 0;
    std::uint8_t plan = 0;
    std::uint8_t shape = 0;
    Pivot pivot = Pivot::TopLeft;
};

namespace style_rows {

using F = StyleFamily;

constexpr StyleEntry Rect(int plan) {
    StyleEntry e{F::RectCopy};
    e.plan = std::uint8_t(plan);
    return e;
}
constexpr StyleEntry Shaped(F family, int shape) {
    StyleEntry e{family};
    e.shape = std::uint8_t(shape);
    return e;
}
constexpr StyleEntry Swing(Pivot pivot) {
    StyleEntry e{F::Swing};
    e.pivot = pivot;
    return e;
}
constexpr StyleEntry Comb(int xs, int ys, bool lag, int h, int v) {
    return {F::Comb, std::uint8_t(xs), std::uint8_t(ys), lag, std::uint8_t(h), std::uint8_t(v)};
}
constexpr StyleEntry Ragged(int h, int v) {
    return {F::Ragged, std::uint8_t(h ? 1 : 0), std::uint8_t(v ? 1 : 0),
            false,     std::uint8_t(h),         std::uint8_t(v)};
}
constexpr StyleEntry Sparkle(int h, int v) {
    return {F::Sparkle, 1, 1, false, std::uint8_t(h), std::uint8_t(v)};
}

constexpr std::array<StyleEntry, kStyleCount> MakeTable() {
    std::array<StyleEntry, kStyleCount> t{};
    t[kCustomStyle] = {F::Custom};
    for (int s = kFirstRectStyle; s <= kLastRectStyle; ++s)
        t[s] = Rect(s - kFirstRectStyle);
    t[58] = Shaped(F::RoundFront, 0);
    t[59] = Shaped(F::RoundFront, 1);
    t[60] = Comb(2, 0, true, 1, 0);
    t[61] = Comb(2, 0, true, 2, 0);
    t[62] = Comb(2, 0, true, 4, 0);
    t[63] = Comb(2, 0, true, 5, 0);
    t[64] = Comb(1, 0, false, 3, 0);
    t[65] = Ragged(1, 0);
    t[66] = Ragged(2, 0);
    t[67] = Ragged(3, 0);
    t[68] = Ragged(4, 0);
    t[69] = Shaped(F::RoundFront, 2);
    t[70] = Shaped(F::RoundFront, 3);
    t[71] = Comb(0, 2, true, 0, 1);
    t[72] = Comb(0, 2, true, 0, 2);
    t[73] = Comb(0, 2, true, 0, 4);
    t[74] = Comb(0, 2, true, 0, 5);
    t[75] = Comb(0, 1, false, 0, 3);
    t[76] = Ragged(0, 1);
    t[77] = Ragged(0, 2);
    t[78] = Ragged(0, 3);
    t[79] = Ragged(0, 4);
    for (int s = 80; s <= 85; ++s)
        t[s] = Shaped(F::RoundFront, s - 80 + 4);
    t[86] = Comb(2, 2, true, 1, 1);
    t[87] = Comb(2, 2, true, 1, 2);
    t[88] = Comb(2, 2, true, 2, 1);
    t[89] = Comb(2, 2, true, 2, 2);
    t[90] = Comb(2, 2, true, 4, 4);
    t[91] = Comb(2, 2, true, 4, 5);
    t[92] = Comb(2, 2, true, 5, 4);
    t[93] = Comb(2, 2, true, 5, 5);
    t[94] = Comb(1, 1, true, 1, 3);
    t[95] = Comb(1, 1, true, 2, 3);
    t[96] = Comb(1, 1, true, 3, 1);
    t[97] = Comb(1, 1, true, 3, 2);
    t[98] = Comb(1, 1, false, 3, 3);
    t[99] = {F::CombMeet, 2, 2, true, 0, 0};
    t[100] = Ragged(1, 1);
    t[101] = Ragged(1, 2);
    t[102] = Ragged(2, 1);
    t[103] = Ragged(2, 2);
    t[104] = Ragged(1, 3);
    t[105] = Ragged(2, 3);
    t[106] = Ragged(3, 1);
    t[107] = Ragged(3, 2);
    t[108] = Ragged(3, 3);
    t[109] = Ragged(4, 4);
    for (int s = kFirstWedgeStyle; s <= kLastWedgeStyle; ++s)
        t[s] = Shaped(F::Wedge, s - kFirstWedgeStyle);
    t[kCrossFadeStyle] = {F::CrossFade};
    t[119] = Swing(Pivot::TopLeft);
    t[120] = Swing(Pivot::BottomLeft);
    t[121] = Swing(Pivot::TopRight);
    t[122] = Swing(Pivot::BottomRight);
    t[123] = Sparkle(1, 0);
    t[124] = Sparkle(2, 0);
    t[125] = Sparkle(0, 1);
    t[126] = Sparkle(0, 2);
    t[kDissolveStyle] = {F::Dissolve};
    return t;
}

} // namespace style_rows

inline constexpr std::array<StyleEntry, kStyleCount> kStyles = style_rows::MakeTable();

constexpr const StyleEntry& StyleOf(int style) {
    assert(style >= 0 && style < kStyleCount);
    return kStyles[std::size_t(style)];
}

// Every row is filled: only style 0 is custom.
constexpr bool OneCustomStyle() {
    int n = 0;
    for (const StyleEntry& e : kStyles)
        n += e.family == StyleFamily::Custom;
    return n == 1;
}
static_assert(OneCustomStyle(), "every style number has its row");

// Every style of a block of the numbers belongs to that block's family.
constexpr bool BlockIs(int first, int last, StyleFamily family) {
    for (int s = first; s <= last; ++s)
        if (kStyles[std::size_t(s)].family != family) return false;
    return true;
}
static_assert(BlockIs(kCustomStyle, kCustomStyle, StyleFamily::Custom) &&
              BlockIs(kFirstRectStyle, kLastRectStyle, StyleFamily::RectCopy) &&
              BlockIs(kFirstWedgeStyle, kLastWedgeStyle, StyleFamily::Wedge) &&
              BlockIs(kCrossFadeStyle, kCrossFadeStyle, StyleFamily::CrossFade) &&
              BlockIs(kFirstSwingStyle, kLastSwingStyle, StyleFamily::Swing) &&
              BlockIs(kFirstSparkleStyle, kLastSparkleStyle, StyleFamily::Sparkle) &&
              BlockIs(kDissolveStyle, kDissolveStyle, StyleFamily::Dissolve));

// Styles that draw through a clip region in the completion step.
constexpr bool DrawsThroughRegion(StyleFamily f) {
    return f == StyleFamily::RoundFront || f == StyleFamily::Comb || f == StyleFamily::CombMeet ||
           f == StyleFamily::Ragged || f == StyleFamily::Wedge || f == StyleFamily::Sparkle ||
           f == StyleFamily::Dissolve;
}

// Styles that change the frame's pixels directly and draw nothing more before
// the end.
constexpr bool WorksOnPixels(StyleFamily f) {
    return f == StyleFamily::CrossFade || f == StyleFamily::Swing;
}

} // namespace orvel
