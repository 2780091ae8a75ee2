#pragma once
// The rectangle styles: the new picture arrives through rectangle copies that wipe,
// slide, squeeze or stretch it in.

#include <array>

#include "gfx/rect.h"
#include "transitions/frame_extents.h"
#include "transitions/style_numbers.h"

namespace orvel {

// One stretch copy of rectangle S of the incoming picture into rectangle D of
// the frame; a mirrored piece is drawn flipped inside exactly D.
struct CopyPiece {
    TRect D, S;
    bool mirrorX = false, mirrorY = false;
};

// The copies of one frame in drawing order. The earlier pieces are drawn at
// every progress; the last one is the completion step's and is drawn only
// strictly between 0 and 100.
struct RectPlan {
    std::array<CopyPiece, 4> pieces{};
    int count = 0;
    const CopyPiece& last() const { return pieces[count - 1]; }
};

// The plan of a rectangle style for one frame.
RectPlan PlanRectStyle(int style, const FrameExtents& e);

} // namespace orvel
