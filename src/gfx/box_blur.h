#pragma once
// A box blur: each byte becomes the average of the same byte of the pixels
// within `radius` along the row, then along the column, the picture's edge
// pixels standing in for those beyond it. Repeated passes approach a
// Gaussian. Meant for small pictures (a downscaled backdrop, a caption's
// shadow): it costs a few additions per byte whatever the radius.

#include "gfx/smooth_scale.h"

namespace orvel {

// Blurs `rows` in place, `passes` times. A radius below 1 changes nothing.
void boxBlur(MutablePixelRows rows, int radius, int passes = 1);

} // namespace orvel
