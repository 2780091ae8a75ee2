/*
 * Holds one installed text source and hands out its renderer, else a block renderer that fills one
 * solid rectangle in the font colour, sized from the point size.
 */
#include "gfx/text.h"

#include "gfx/raster.h"

#include <utility>

namespace orvel {

namespace {

TextSource* installedSource = nullptr;

int pixelHeight(const TFont& font) {
    // Points to pixels at 96 dpi, rounded (36 is half of 72), at least 1: Size 8 gives (768 + 36)
    // / 72 = 11.
    return std::max(1, (std::abs(font.Size) * 96 + 36) / 72);
}

// Counts code points, not bytes, so that a caption in any script measures alike.
int characters(std::string_view text) {
    int n = 0;
    // Skips UTF-8 continuation bytes (10xxxxxx).
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

TSize BlockTextRenderer::measure(const TFont& font, std::string_view text) {
    const int h = pixelHeight(font);
    // Each character is half the height wide, at least 1: Size 8 gives 5 by 11; empty text is 0 by
    // 0.
    return {characters(text) * std::max(1, h / 2), text.empty() ? 0 : h};
}

void BlockTextRenderer::draw(Bitmap& dst, int x, int y, const TFont& font, std::string_view text) {
    const TSize size = measure(font, text);
    fillRect(dst, Bounds(x, y, size.cx, size.cy), font.Color);
}

TextSource* InstallTextSource(TextSource* source) {
    return std::exchange(installedSource, source);
}

TextRenderer& textRenderer() {
    static BlockTextRenderer fallback;
    // A source whose Text() is null also falls back.
    TextRenderer* installed = installedSource ? installedSource->Text() : nullptr;
    return installed ? *installed : fallback;
}

} // namespace orvel
