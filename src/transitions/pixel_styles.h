#pragma once
// The styles that change the frame's pixels directly: the cross-fade and the
// four swing-ins. The frame holds the snapshot when they run.

#include "platform/bitmap.h"

namespace orvel {

// Cross-fades picture into screen at progress p (0..100).
void BlendBitmaps(Bitmap& screen, const Bitmap& picture, int p);

// Draws picture into screen turned by theta about the pivot (cx, cy).
void RotateBitmap(Bitmap& screen, const Bitmap& picture, int cx, int cy, double theta);

// The angle of a swing-in at progress p: a quarter turn at 0, none at 100.
double SwingAngle(int p);

} // namespace orvel
