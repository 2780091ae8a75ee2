/*
 * Builds at compile time a table that maps each of the 128 transition style numbers to its family
 * and that family's arguments. A static_assert checks that the family counts add up, and StyleOf
 * hands out the rows. MakeTable fills each row, CountOf tallies one family over the finished
 * table, and StyleOf only indexes it.
 */
#include "transitions/style_table.h"

#include <cassert>

namespace orvel {
namespace {

using F = StyleFamily;

// The xs and ys arguments become the per-axis scales and h and v the per-axis modes; for example,
// Comb(2, 0, true, 1, 0) doubles X, leaves Y out and uses the lag.
constexpr StyleEntry Comb(int xs, int ys, bool lag, int h, int v) {
    return {F::Comb, std::uint8_t(xs), std::uint8_t(ys), lag, std::uint8_t(h), std::uint8_t(v)};
}
// A ragged strip scales an axis by 1 only where that axis's mode is nonzero, so Ragged(3, 0) gives
// xScale 1, yScale 0, hMode 3, vMode 0 and no lag.
constexpr StyleEntry Ragged(int h, int v) {
    return {F::Ragged, std::uint8_t(h ? 1 : 0), std::uint8_t(v ? 1 : 0),
            false,     std::uint8_t(h),         std::uint8_t(v)};
}
// Both axes are always scaled by 1 with no lag; only the modes differ between sparkle styles.
constexpr StyleEntry Sparkle(int h, int v) {
    return {F::Sparkle, 1, 1, false, std::uint8_t(h), std::uint8_t(v)};
}

constexpr std::array<StyleEntry, kStyleCount> MakeTable() {
    // Value-initialised rows start as Custom, so a number left unassigned would show up as a
    // second Custom row and fail the count check below.
    std::array<StyleEntry, kStyleCount> t{};
    t[0] = {F::Custom};
    for (int s = 1; s <= 57; ++s)
        t[s] = {F::RectCopy};
    for (int s : {58, 59, 69, 70, 80, 81, 82, 83, 84, 85})
        t[s] = {F::RoundFront};
    t[60] = Comb(2, 0, true, 1, 0);
    t[61] = Comb(2, 0, true, 2, 0);
    t[62] = Comb(2, 0, true, 4, 0);
    t[63] = Comb(2, 0, true, 5, 0);
    t[64] = Comb(1, 0, false, 3, 0);
    t[65] = Ragged(1, 0);
    t[66] = Ragged(2, 0);
    t[67] = Ragged(3, 0);
    t[68] = Ragged(4, 0);
    t[71] = Comb(0, 2, true, 0, 1);
    t[72] = Comb(0, 2, true, 0, 2);
    t[73] = Comb(0, 2, true, 0, 4);
    t[74] = Comb(0, 2, true, 0, 5);
    t[75] = Comb(0, 1, false, 0, 3);
    t[76] = Ragged(0, 1);
    t[77] = Ragged(0, 2);
    t[78] = Ragged(0, 3);
    t[79] = Ragged(0, 4);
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
    for (int s = 110; s <= 117; ++s)
        t[s] = {F::Wedge};
    t[118] = {F::CrossFade};
    for (int s = 119; s <= 122; ++s)
        t[s] = {F::Swing};
    t[123] = Sparkle(1, 0);
    t[124] = Sparkle(2, 0);
    t[125] = Sparkle(0, 1);
    t[126] = Sparkle(0, 2);
    t[127] = {F::Dissolve};
    return t;
}

constexpr std::array<StyleEntry, kStyleCount> kStyles = MakeTable();

// This is constexpr so the static_assert can run it at compile time over the finished table.
constexpr int CountOf(F family) {
    int n = 0;
    for (const StyleEntry& e : kStyles)
        n += e.family == family;
    return n;
}
// Every number 58..127 has its entry: the families add up to the catalogue.
static_assert(CountOf(F::RectCopy) == 57 && CountOf(F::RoundFront) == 10 &&
              CountOf(F::Comb) == 23 && CountOf(F::CombMeet) == 1 && CountOf(F::Ragged) == 18 &&
              CountOf(F::Wedge) == 8 && CountOf(F::CrossFade) == 1 && CountOf(F::Swing) == 4 &&
              CountOf(F::Sparkle) == 4 && CountOf(F::Dissolve) == 1 && CountOf(F::Custom) == 1);

} // namespace

// The returned reference points into the compile-time table, so it stays valid for the whole
// program. An out-of-range number is caught only by the assert, which NDEBUG removes.
const StyleEntry& StyleOf(int style) {
    assert(style >= 0 && style < kStyleCount);
    return kStyles[style];
}

} // namespace orvel
