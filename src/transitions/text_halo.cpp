#include "transitions/text_halo.h"

#include "gfx/box_blur.h"
#include "gfx/raster.h"

#include <algorithm>
#include <vector>

namespace orvel {

namespace {

// How dark the shadow is at its densest, of 255.
constexpr int kShadowStrength = 170;

// The coverage grown by `radius` pixels in every direction: each byte is the
// largest within a disc round it, so round glyphs keep round outlines.
std::vector<std::uint8_t> dilated(const std::vector<std::uint8_t>& mask, int w, int h, int radius) {
    std::vector<std::uint8_t> out(mask.size(), 0);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            if (dx * dx + dy * dy > radius * radius + radius) continue;
            for (int y = std::max(0, -dy); y < std::min(h, h - dy); ++y) {
                const std::uint8_t* in = mask.data() + std::size_t(y + dy) * w;
                std::uint8_t* o = out.data() + std::size_t(y) * w;
                for (int x = std::max(0, -dx); x < std::min(w, w - dx); ++x)
                    o[x] = std::max(o[x], in[x + dx]);
            }
        }
    return out;
}

} // namespace

namespace {

// The halo's dimensions for text of height h: outline width, shadow offset
// and shadow blur radius.
struct HaloSize {
    int outline, offset, blur;
    explicit HaloSize(int h)
        : outline(std::clamp(h / 12, 1, 4)), offset(std::clamp(h / 12, 1, 6)),
          blur(std::clamp(h / 10, 1, 8)) {}
    int margin() const { return outline + offset + 2 * blur; }
};

} // namespace

int textHaloMargin(TSize size) {
    return HaloSize(size.cy).margin();
}

void drawTextHalo(TextRenderer& text, Bitmap& dst, int x, int y, const TFont& font,
                  std::string_view caption) {
    const TSize size = text.measure(font, caption);
    if (size.cx <= 0 || size.cy <= 0) return;
    const HaloSize halo(size.cy);
    const int outline = halo.outline, offset = halo.offset, blur = halo.blur;
    const int margin = halo.margin();
    const int w = size.cx + 2 * margin, h = size.cy + 2 * margin;
    if (Intersect(Bounds(x - margin, y - margin, w, h), dst.bounds()).IsEmpty()) return;

    // The glyphs' coverage: the text drawn white on black.
    Bitmap ink(w, h);
    TFont white = font;
    white.Color = rgb(255, 255, 255);
    text.draw(ink, margin, margin, white, caption);
    std::vector<std::uint8_t> coverage(std::size_t(w) * h);
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* in = ink.row(row);
        for (int col = 0; col < w; ++col)
            coverage[std::size_t(row) * w + col] = in[col * 3 + 1];
    }

    const std::vector<std::uint8_t> ring = dilated(coverage, w, h, outline);
    // The shadow: the outlined shape moved down and right, then softened.
    std::vector<std::uint8_t> shadow(ring.size(), 0);
    for (int row = offset; row < h; ++row)
        std::copy_n(ring.data() + std::size_t(row - offset) * w, w - offset,
                    shadow.data() + std::size_t(row) * w + offset);
    boxBlur(MutablePixelRows{shadow.data(), w, h, w, 1}, blur, 2);

    // Shadow under outline, both black: one opacity for the two.
    std::vector<std::uint8_t> alpha(ring.size());
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const int s = shadow[i] * kShadowStrength / 255;
        alpha[i] = std::uint8_t(255 - (255 - s) * (255 - ring[i]) / 255);
    }
    drawWithAlpha(dst, x - margin, y - margin, Bitmap(w, h), alpha.data());
}

} // namespace orvel
