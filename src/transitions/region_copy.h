#pragma once
// Drawing the incoming picture onto the frame through a clip region: both are
// the same size and in the same place, so every span is one straight copy.

#include "platform/bitmap.h"
#include "platform/region.h"

namespace orvel {

// Copies the pixels of `region` (cut to both bitmaps) from picture to screen.
void CopyThroughRegion(Bitmap& screen, const Bitmap& picture, const Region& region);

} // namespace orvel
