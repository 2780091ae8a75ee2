#pragma once
// Drawing the incoming picture onto the frame through a clip region: both are
// the same size and in the same place, so every span is one straight copy.

#include "platform/bitmap.h"
#include "platform/region.h"

namespace orvel {

// Copies the pixels of `region` (cut to both bitmaps) from source to screen.
void CopyThroughRegion(Bitmap& screen, const Bitmap& source, const Region& region);

// Every pixel of screen: picture's inside `region`, background's elsewhere.
// The frame is written a row at a time, so each row reaches memory once.
// background may be screen itself, which then keeps its pixels outside.
void ComposeThroughRegion(Bitmap& screen, const Bitmap& background, const Bitmap& picture,
                          const Region& region);

} // namespace orvel
