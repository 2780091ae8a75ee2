#include "transitions/pixel_styles.h"

#include <algorithm>
#include <cassert>
#include <numbers>

#include "platform/raster.h"
#include "transitions/blend_kernel.h"
#include "transitions/rotate_kernel.h"

namespace orvel {

void BlendBitmaps(Bitmap& screen, const Bitmap& background, const Bitmap& picture, int p) {
    if (&background != &screen) draw(screen, 0, 0, background);
    const int w = std::min(screen.width(), picture.width()),
              h = std::min(screen.height(), picture.height());
    for (int y = 0; y < h; ++y)
        BlendBytes(screen.row(y), picture.row(y), std::size_t(w) * Bitmap::kBytesPerPixel, p);
}

void RotateBitmap(Bitmap& screen, const Bitmap& background, const Bitmap& picture, int cx, int cy,
                  double theta) {
    assert(screen.width() == picture.width() && screen.height() == picture.height());
    if (&background != &screen) draw(screen, 0, 0, background);
    if (screen.empty()) return;
    Rotate({screen.data(), screen.stride(), picture.data(), picture.stride(), screen.width(),
            screen.height()},
           cx, cy, theta);
}

double SwingAngle(int p) {
    // Worked out in extended precision, then handed on as a double.
    return static_cast<double>(static_cast<long double>(100 - p) * std::numbers::pi_v<long double> /
                               200.0L);
}

} // namespace orvel
