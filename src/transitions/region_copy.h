#pragma once
// Composing a frame from the old picture and the incoming one through a clip
// region: the bitmaps are the same size and in the same place, so a pixel is
// taken from one of them without moving it.

#include "platform/bitmap.h"
#include "platform/region.h"

namespace orvel {

// Every pixel of screen: picture's inside `region`, background's elsewhere.
// The frame is written a row at a time, so each row reaches memory once.
// background may be screen itself, which then keeps its pixels outside.
void ComposeThroughRegion(Bitmap& screen, const Bitmap& background, const Bitmap& picture,
                          const Region& region);

} // namespace orvel
