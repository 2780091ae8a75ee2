/*
 * Converts rows of red-first samples into a Graphic: the colour goes into a Bitmap with each
 * pixel's bytes stored blue, green, red, and alpha, when present, into a separate width by height
 * byte plane.
 */
#include "gfx/rgb_rows.h"

namespace orvel {

std::unique_ptr<Graphic> graphicFromRgbRows(const std::uint8_t* rows, std::size_t stride, int width,
                                            int height, bool alpha) {
    const int samples = alpha ? 4 : 3;
    Bitmap colour = Bitmap::uninitialized(width, height);
    auto opacity = alpha ? std::make_unique<std::uint8_t[]>(std::size_t(width) * height) : nullptr;
    bool opaque = true;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = rows + std::size_t(y) * stride;
        std::uint8_t* out = colour.row(y);
        for (int x = 0; x < width; ++x, in += samples, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        if (!alpha) continue;
        in = rows + std::size_t(y) * stride + 3;
        std::uint8_t* a = opacity.get() + std::size_t(y) * width;
        for (int x = 0; x < width; ++x, in += 4) {
            a[x] = *in;
            opaque &= *in == 255;
        }
    }
    if (!alpha || opaque) return std::make_unique<BitmapGraphic>(std::move(colour));
    return std::make_unique<AlphaGraphic>(std::move(colour), std::move(opacity));
}

} // namespace orvel
