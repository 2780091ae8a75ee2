#pragma once
// The catalogue of the 128 transition styles: each style number names a family
// and the family's arguments.

#include <array>
#include <cstdint>

namespace orvel {

enum class StyleFamily : std::uint8_t {
    Custom,     // 0: the caller's OnCustomDraw, or the picture at once
    RectCopy,   // 1..57: wipes, slides, squeezes and stretches by rectangle copies
    RoundFront, // rounded-rectangle fronts and irises
    Comb,       // five-pixel bands arriving in two phases
    CombMeet,   // 99: where two combs have both arrived
    Ragged,     // five-pixel strips with jittered ends
    Wedge,      // triangles
    CrossFade,  // 118
    Swing,      // 119..122: the picture turned into place about a corner
    Sparkle,    // wipes with a fringe of random blocks
    Dissolve,   // 127: random squares
};

// How a style reads the frame's extents: A = xScale * X, B = yScale * Y, the
// lag N used or not, and a mode per axis (0 adds nothing on that axis).
struct StyleEntry {
    StyleFamily family;
    std::uint8_t xScale = 0, yScale = 0;
    bool lag = false;
    std::uint8_t hMode = 0, vMode = 0;
};

constexpr int kStyleCount = 128;

const StyleEntry& StyleOf(int style);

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
