#include <cassert>

#include "transitions/region_builders.h"

namespace orvel {

Region RoundFrontRegion(int style, const FrameExtents& e) {
    const int W = e.W, H = e.H, X = e.X, Y = e.Y;
    const TRect frame{0, 0, W, H};
    switch (style) {
    case 58:
        return Region::roundRect(-2 * W, -5, 2 * X, H + 5, 2 * W, 2 * W);
    case 59:
        return Region::roundRect(W - 2 * X, -5, 3 * W, H + 5, 2 * W, 2 * W);
    case 69:
        return Region::roundRect(-5, -2 * H, W + 5, 2 * Y, 2 * H, 2 * H);
    case 70:
        return Region::roundRect(-5, H - 2 * Y, W + 5, 3 * H, 2 * H, 2 * H);
    case 80:
        return Region::roundRect(-2 * W, -2 * H, 2 * X, 2 * Y, 2 * W, 2 * H);
    case 81:
        return Region::roundRect(W - 2 * X, -2 * H, 3 * W, 2 * Y, 2 * W, 2 * H);
    case 82:
        return Region::roundRect(-2 * W, H - 2 * Y, 2 * X, 3 * H, 2 * W, 2 * H);
    // A circular front: its corner ellipse is as wide as it is high.
    case 83:
        return Region::roundRect(W - 2 * X, H - 2 * Y, 3 * W, 3 * H, 2 * H, 2 * H);
    case 84:
        return Region::roundRect(Half(W) - X, Half(H) - Y, Half(W) + X, Half(H) + Y, 9 * X / 5,
                                 9 * Y / 5)
            .intersected(Region(frame));
    case 85:
        // The frame exclusive-or the hole: inside the frame that is the frame
        // less the hole, and nothing outside the frame is ever drawn.
        return Region(frame).subtracted(Region::roundRect(X - Half(W), Y - Half(H), Half(3 * W) - X,
                                                          Half(3 * H) - Y, 9 * (W - X) / 5,
                                                          9 * (H - Y) / 5));
    default:
        assert(false && "not a rounded-front style");
        return {};
    }
}

} // namespace orvel
