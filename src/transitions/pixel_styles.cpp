#include "transitions/pixel_styles.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <numbers>

#include "gfx/raster.h"
#include "transitions/blend_kernel.h"
#include "transitions/rotate_kernel.h"

namespace orvel {
namespace {

// The styles read the background row by row beside the frame where it covers
// the frame exactly and no clip limits the frame; any other background is
// copied in first, as draw() lays it, and the style drawn over it.
const Bitmap& LayBackground(Bitmap& screen, const Bitmap& background) {
    if (&background == &screen) return screen;
    if (background.width() == screen.width() && background.height() == screen.height() &&
        !screen.clip())
        return background;
    draw(screen, 0, 0, background);
    return screen;
}

} // namespace

void BlendBitmaps(Bitmap& screen, const Bitmap& background, const Bitmap& picture, int p) {
    const Bitmap& under = LayBackground(screen, background);
    const int w = std::min(screen.width(), picture.width()),
              h = std::min(screen.height(), picture.height());
    const std::size_t blended = std::size_t(std::max(w, 0)) * Bitmap::kBytesPerPixel,
                      whole = std::size_t(screen.width()) * Bitmap::kBytesPerPixel;
    for (int y = 0; y < screen.height(); ++y) {
        std::uint8_t* out = screen.row(y);
        const std::uint8_t* in = under.row(y);
        const std::size_t done = y < h ? blended : 0;
        if (done > 0) BlendBytes(out, in, picture.row(y), done, p);
        if (out != in && done < whole) std::memcpy(out + done, in + done, whole - done);
    }
}

void RotateBitmap(Bitmap& screen, const Bitmap& background, const Bitmap& picture, int cx, int cy,
                  double theta) {
    assert(screen.width() == picture.width() && screen.height() == picture.height());
    const Bitmap& under = LayBackground(screen, background);
    if (screen.empty()) return;
    Rotate({screen.data(), screen.stride(), picture.data(), picture.stride(), screen.width(),
            screen.height()},
           under.data(), under.stride(), cx, cy, theta);
}

double SwingAngle(int p) {
    // Worked out in extended precision, then handed on as a double.
    return static_cast<double>(static_cast<long double>(100 - p) * std::numbers::pi_v<long double> /
                               200.0L);
}

} // namespace orvel
