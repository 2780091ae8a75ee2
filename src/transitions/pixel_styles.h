#pragma once
// The styles that change the frame's pixels directly: the cross-fade and the
// four swing-ins. Each writes every pixel of the frame from a background (the
// snapshot, or the frame itself when it already holds the snapshot) and the
// incoming picture, so the frame needs no copy of the snapshot first.

#include "gfx/bitmap.h"

namespace orvel {

// The cross-fade of background to picture at progress p (0..100).
void BlendBitmaps(Bitmap& screen, const Bitmap& background, const Bitmap& picture, int p);

// Picture turned by theta about the pivot (cx, cy) over background.
void RotateBitmap(Bitmap& screen, const Bitmap& background, const Bitmap& picture, int cx, int cy,
                  double theta);

// The angle of a swing-in at progress p: a quarter turn at 0, none at 100.
double SwingAngle(int p);

} // namespace orvel
