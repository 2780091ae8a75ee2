/*
 * Draws and measures text with SDL_ttf, choosing font files through fontconfig. Fonts are opened
 * on first use and cached by name, size and style flags, failures included. When no font opens,
 * measure and draw fall back to the block renderer. installTtfText makes one process-wide renderer
 * the current one, but only if fontconfig and SDL_ttf started.
 */
#include "platform/sdl/ttf_text_renderer.h"

#include "platform/raster.h"
#include "platform/sdl/surface_pixels.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <memory>

namespace orvel {

namespace {

struct Match {
    std::string file;
    int index = 0;
    bool bold = false;
    bool italic = false;
};

// Asks fontconfig for the best scalable face of the wanted weight and slant. The result reports
// whether the face found is itself bold or italic, so the caller can synthesise only what it
// lacks. Any failure leaves the file empty.
Match matchFont(FcConfig* config, const std::string& name, bool bold, bool italic) {
    Match result;
    if (!config) return result;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) return result;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res;
    FcPattern* match = FcFontMatch(config, pattern, &res);
    FcPatternDestroy(pattern);
    if (!match) return result;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        result.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &result.index);
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    result.bold = weight >= FC_WEIGHT_BOLD;
    result.italic = slant != FC_SLANT_ROMAN;
    FcPatternDestroy(match);
    return result;
}

SDL_Color sdlColour(TColor c) {
    return {redOf(c), greenOf(c), blueOf(c), 255};
}

} // namespace

TtfTextRenderer::TtfTextRenderer() : config_(FcInitLoadConfigAndFonts()) {
    // The renderer is usable only with a configuration and SDL_ttf running; an earlier TTF_Init
    // elsewhere is reused rather than repeated.
    ready_ = config_ && (TTF_WasInit() > 0 || TTF_Init() == 0);
}

TtfTextRenderer::~TtfTextRenderer() {
    for (auto& entry : fonts_)
        if (entry.second) TTF_CloseFont(entry.second);
    if (config_) FcConfigDestroy(config_);
}

std::string TtfTextRenderer::matchFontFile(const std::string& name, bool bold, bool italic) const {
    return matchFont(config_, name, bold, italic).file;
}

TTF_Font* TtfTextRenderer::open(const TFont& font) {
    if (!ready_) return nullptr;
    // Size may be negative; its magnitude counts as points, at least 1, so Size -12 opens 12
    // points at 96 DPI.
    const int points = std::max(1, std::abs(font.Size));
    const auto key =
        std::make_tuple(font.Name, points, font.Bold, font.Italic, font.Underline, font.StrikeOut);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* ttf = nullptr;
    const Match match = matchFont(config_, font.Name, font.Bold, font.Italic);
    if (!match.file.empty())
        ttf = TTF_OpenFontIndexDPI(match.file.c_str(), points, match.index, 96, 96);
    if (ttf) {
        int style = TTF_STYLE_NORMAL;
        // Bold and italic are synthesised only where the face found lacks them, while underline
        // and strike-out are always styles.
        if (font.Bold && !match.bold) style |= TTF_STYLE_BOLD;
        if (font.Italic && !match.italic) style |= TTF_STYLE_ITALIC;
        if (font.Underline) style |= TTF_STYLE_UNDERLINE;
        if (font.StrikeOut) style |= TTF_STYLE_STRIKETHROUGH;
        TTF_SetFontStyle(ttf, style);
    }
    // A null font is cached too, so a name that matches no file is not searched for again.
    fonts_.emplace(key, ttf);
    return ttf;
}

TSize TtfTextRenderer::measure(const TFont& font, std::string_view text) {
    TTF_Font* ttf = open(font);
    if (!ttf) return BlockTextRenderer().measure(font, text);
    // The text is copied so that SDL_ttf gets a terminated string.
    const std::string s(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(ttf, s.c_str(), &w, &h) != 0) return {};
    return {w, h};
}

void TtfTextRenderer::draw(Bitmap& dst, int x, int y, const TFont& font, std::string_view text) {
    if (text.empty()) return;
    TTF_Font* ttf = open(font);
    if (!ttf) {
        BlockTextRenderer().draw(dst, x, y, font, text);
        return;
    }
    const std::string s(text);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(ttf, s.c_str(), sdlColour(font.Color));
    if (!rendered) return;
    // The glyphs' coverage is their alpha: blend them over what is there.
    std::optional<SurfacePixels> pixels = surfacePixels(rendered);
    SDL_FreeSurface(rendered);
    if (pixels) drawWithAlpha(dst, x, y, pixels->colour, pixels->alpha.get());
}

void installTtfText() {
    // The renderer is static, so the one set as current stays alive for the whole program.
    static TtfTextRenderer renderer;
    if (renderer.ready()) setTextRenderer(&renderer);
}

} // namespace orvel
