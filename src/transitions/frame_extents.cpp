/*
 * Turns progress into pixel extents: the longer side follows p and the other follows from the
 * aspect ratio. For example, 400×300 at p 50 and step 9 gives X 200, Y 150 and N 40.
 */
#include "transitions/frame_extents.h"

#include "base/mul_div.h"

namespace orvel {

FrameExtents ComputeExtents(int width, int height, int progress, int step) {
    FrameExtents e{width, height, 0, 0, 0, progress};
    // A picture with no area leaves every extent at zero.
    if (width <= 0 || height <= 0) return e;
    if (width >= height) {
        e.X = MulDiv(width, progress, 100);
        e.Y = MulDiv(e.X, height, width);
        e.N = MulDiv(width, step, 90);
    } else {
        e.Y = MulDiv(height, progress, 100);
        e.X = MulDiv(e.Y, width, height);
        e.N = MulDiv(height, step, 90);
    }
    return e;
}

} // namespace orvel
