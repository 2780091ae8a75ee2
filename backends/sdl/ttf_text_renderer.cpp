/*
 * Lays out and draws caption text with SDL2_ttf faces that fontconfig chooses. open finds and
 * caches the face for a TFont. runs splits the UTF-8 text into stretches, each drawn by one face,
 * and asks faceFor for another face wherever the primary lacks a glyph. layout puts the runs on
 * one baseline and adds up their widths. measure and draw use that layout, and fall back to
 * BlockTextRenderer when no face opens. Opened fonts and per-character choices stay cached for the
 * renderer's life.
 */
#include "sdl/ttf_text_renderer.h"

#include "gfx/raster.h"
#include "sdl/surface_pixels.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <memory>

namespace orvel {

namespace {

using Match = TtfTextRenderer::Match;

// A pattern for a face name and style, ready for matching; nullptr when the
// name does not parse. `c`, when not 0, must be among the face's characters.
FcPattern* facePattern(FcConfig* config, const std::string& name, bool bold, bool italic,
                       char32_t c) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) return nullptr;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only outline faces are accepted, because the face is later opened at any point size.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (c != 0) {
        FcCharSet* characters = FcCharSetCreate();
        FcCharSetAddChar(characters, c);
        FcPatternAddCharSet(pattern, FC_CHARSET, characters);
        // The pattern keeps its own copy of the set, so the local one is released at once.
        FcCharSetDestroy(characters);
    }
    // Both substitutions fill in what the pattern leaves open; FcFontMatch and FcFontSort expect a
    // pattern that has been through them.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// Any field the pattern lacks keeps its default; a match without a file gives an empty file, which
// openMatch treats as nothing to open. A weight at or above bold counts as bold, and any slant but
// roman counts as italic, so openMatch only synthesises a style the face itself lacks.
Match matchOf(const FcPattern* match) {
    Match result;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        result.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &result.index);
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    result.bold = weight >= FC_WEIGHT_BOLD;
    result.italic = slant != FC_SLANT_ROMAN;
    return result;
}

Match matchFont(FcConfig* config, const std::string& name, bool bold, bool italic) {
    if (!config) return {};
    FcPattern* pattern = facePattern(config, name, bold, italic, 0);
    if (!pattern) return {};
    FcResult res;
    FcPattern* match = FcFontMatch(config, pattern, &res);
    // The query pattern is freed as soon as the match exists; the match is a separate pattern,
    // freed after it has been read.
    FcPatternDestroy(pattern);
    if (!match) return {};
    Match result = matchOf(match);
    FcPatternDestroy(match);
    return result;
}

// The installed face nearest to the name and style that has character c,
// or no file when none has it.
Match matchFontWith(FcConfig* config, const std::string& name, bool bold, bool italic, char32_t c) {
    if (!config) return {};
    FcPattern* pattern = facePattern(config, name, bold, italic, c);
    if (!pattern) return {};
    Match result;
    FcResult res;
    // With trimming on, FcFontSort lists faces from nearest to furthest, so the first one whose
    // character set holds c is the nearest face that can draw it. The search stops at that face
    // even if preparing it fails, which leaves an empty Match.
    if (FcFontSet* faces = FcFontSort(config, pattern, FcTrue, nullptr, &res)) {
        for (int i = 0; i < faces->nfont; ++i) {
            FcCharSet* characters = nullptr;
            if (FcPatternGetCharSet(faces->fonts[i], FC_CHARSET, 0, &characters) != FcResultMatch ||
                !FcCharSetHasChar(characters, c))
                continue;
            // Merging the query into the chosen face gives the file and index exactly as they
            // would be opened.
            if (FcPattern* face = FcFontRenderPrepare(config, pattern, faces->fonts[i])) {
                result = matchOf(face);
                FcPatternDestroy(face);
            }
            break;
        }
        FcFontSetDestroy(faces);
    }
    FcPatternDestroy(pattern);
    return result;
}

// The next code point of UTF-8 text from byte i on; i moves past it. A byte
// that starts no valid sequence stands for itself as U+FFFD.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: 0xxxxxxx is 1 byte, 110xxxxx is 2, 1110xxxx is 3
    // and 11110xxx is 4. A continuation byte (10xxxxxx) or anything above 11110xxx gives 0.
    const int length = lead < 0x80       ? 1
                       : lead >> 5 == 6  ? 2
                       : lead >> 4 == 14 ? 3
                       : lead >> 3 == 30 ? 4
                                         : 0;
    // A bad lead byte, or a sequence cut short by the end of the text, uses up only one byte, so
    // decoding resumes at the next byte.
    if (length == 0 || i + std::size_t(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    // A lead byte of length n keeps its low 7-n bits. For the 3-byte lead 0xE2, 0x7F >> 3 is 0x0F,
    // which leaves 2.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + std::size_t(k)]);
        // Each following byte must be 10xxxxxx. On the first one that is not, only the lead is
        // consumed, and the offending byte is read again as a lead. E2 82 AC gives 2, then
        // (2<<6)|2 = 0x82, then (0x82<<6)|0x2C = 0x20AC.
        if (next >> 6 != 2) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    i += std::size_t(length);
    return c;
}

SDL_Color sdlColour(TColor c) {
    return {redOf(c), greenOf(c), blueOf(c), 255};
}

} // namespace

TtfTextRenderer::TtfTextRenderer() : config_(FcInitLoadConfigAndFonts()) {
    // The renderer is ready only with both a fontconfig configuration and SDL_ttf. An SDL_ttf that
    // is already initialised is reused rather than initialised again.
    ready_ = config_ && (TTF_WasInit() > 0 || TTF_Init() == 0);
}

TtfTextRenderer::~TtfTextRenderer() {
    // fonts_ and files_ each hold their own opens, so each face is closed exactly once; null
    // entries record opens that failed. fallbacks_ only points into these two maps, so it closes
    // nothing.
    for (auto& entry : fonts_)
        if (entry.second) TTF_CloseFont(entry.second);
    for (auto& entry : files_)
        if (entry.second) TTF_CloseFont(entry.second);
    if (config_) FcConfigDestroy(config_);
}

std::string TtfTextRenderer::matchFontFile(const std::string& name, bool bold, bool italic) const {
    return matchFont(config_, name, bold, italic).file;
}

TTF_Font* TtfTextRenderer::open(const TFont& font) {
    if (!ready_) return nullptr;
    // The sign of Size is ignored and zero becomes 1 point, so a Size of -12 opens at 12 points.
    const int points = std::max(1, std::abs(font.Size));
    // Colour is not part of the key: one face serves every colour, since colour is given only when
    // rendering.
    const auto key =
        std::make_tuple(font.Name, points, font.Bold, font.Italic, font.Underline, font.StrikeOut);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* ttf = openMatch(matchFont(config_, font.Name, font.Bold, font.Italic), font);
    // A failed open is cached as null too, so a face the machine lacks is not searched for again
    // on every caption.
    fonts_.emplace(key, ttf);
    return ttf;
}

TTF_Font* TtfTextRenderer::openMatch(const Match& match, const TFont& font) {
    if (match.file.empty()) return nullptr;
    const int points = std::max(1, std::abs(font.Size));
    // match.index selects the face inside a collection file. At 96 dpi in both directions, a point
    // size maps to pixels the same way on every screen.
    TTF_Font* ttf = TTF_OpenFontIndexDPI(match.file.c_str(), points, match.index, 96, 96);
    if (!ttf) return nullptr;
    int style = TTF_STYLE_NORMAL;
    // A style is synthesised only when it is asked for and the matched face does not already have
    // it, so a real bold face is not emboldened again.
    if (font.Bold && !match.bold) style |= TTF_STYLE_BOLD;
    if (font.Italic && !match.italic) style |= TTF_STYLE_ITALIC;
    if (font.Underline) style |= TTF_STYLE_UNDERLINE;
    if (font.StrikeOut) style |= TTF_STYLE_STRIKETHROUGH;
    TTF_SetFontStyle(ttf, style);
    return ttf;
}

TTF_Font* TtfTextRenderer::faceFor(TTF_Font* primary, const TFont& font, char32_t c) {
    // Control characters below U+0020, and every character the primary face has, stay in the
    // primary face.
    if (c < 0x20 || TTF_GlyphIsProvided32(primary, c)) return primary;
    const auto key = std::make_pair(primary, c);
    auto it = fallbacks_.find(key);
    if (it != fallbacks_.end()) return it->second;
    TTF_Font* face = primary;
    const Match match = matchFontWith(config_, font.Name, font.Bold, font.Italic, c);
    // Faces are keyed by file, not by character, so one fallback face that covers many missing
    // characters is opened only once. An empty file, meaning no face has c, is a key as well,
    // holding null.
    const auto fileKey = std::make_tuple(match.file, match.index, std::abs(font.Size), font.Bold,
                                         font.Italic, font.Underline, font.StrikeOut);
    auto open = files_.find(fileKey);
    if (open == files_.end()) open = files_.emplace(fileKey, openMatch(match, font)).first;
    // The other face is used only if, once opened, it really provides c. Otherwise the primary
    // face draws the character with its missing-glyph box, and that choice is cached per primary
    // face and character.
    if (open->second && TTF_GlyphIsProvided32(open->second, c)) face = open->second;
    fallbacks_.emplace(key, face);
    return face;
}

std::vector<TtfTextRenderer::Run> TtfTextRenderer::runs(TTF_Font* primary, const TFont& font,
                                                        std::string_view text) {
    std::vector<Run> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        // Consecutive code points that fall to the same face join one run, so "abc日本" in a Latin
        // face gives two runs. The run takes the original bytes rather than re-encoding, so
        // invalid bytes reach SDL_ttf unchanged.
        TTF_Font* face = faceFor(primary, font, nextCodePoint(text, i));
        if (out.empty() || out.back().face != face) out.push_back({face, {}});
        out.back().text.append(text.substr(start, i - start));
    }
    return out;
}

TtfTextRenderer::Layout TtfTextRenderer::layout(TTF_Font* primary, const TFont& font,
                                                std::string_view text) {
    Layout result;
    result.runs = runs(primary, font, text);
    int ascent = 0;
    // The shared baseline sits at the largest ascent, and each run is lowered by the difference.
    // With ascents of 15 and 18, the first run gets y=3 and the second y=0.
    for (const Run& run : result.runs)
        ascent = std::max(ascent, TTF_FontAscent(run.face));
    for (Run& run : result.runs) {
        int w = 0, h = 0;
        // If any run cannot be measured, the whole layout is empty: measure then returns a zero
        // size, and draw draws nothing.
        if (TTF_SizeUTF8(run.face, run.text.c_str(), &w, &h) != 0) return {};
        run.x = result.size.cx;
        run.y = ascent - TTF_FontAscent(run.face);
        result.size.cx += w;
        // The height is the lowest bottom among the runs, counting each run's drop below the
        // baseline.
        result.size.cy = std::max(result.size.cy, run.y + h);
    }
    return result;
}

TSize TtfTextRenderer::measure(const TFont& font, std::string_view text) {
    TTF_Font* ttf = open(font);
    // Without a face, a temporary BlockTextRenderer measures the text, matching what draw does in
    // the same case.
    if (!ttf) return BlockTextRenderer().measure(font, text);
    return layout(ttf, font, text).size;
}

void TtfTextRenderer::draw(Bitmap& dst, int x, int y, const TFont& font, std::string_view text) {
    if (text.empty()) return;
    TTF_Font* ttf = open(font);
    if (!ttf) {
        BlockTextRenderer().draw(dst, x, y, font, text);
        return;
    }
    // Each run in its own face, on one baseline.
    for (const Run& run : layout(ttf, font, text).runs) {
        SDL_Surface* rendered =
            TTF_RenderUTF8_Blended(run.face, run.text.c_str(), sdlColour(font.Color));
        if (!rendered) continue;
        // The glyphs' coverage is their alpha: blend them over what is there.
        std::optional<SurfacePixels> pixels = surfacePixels(rendered);
        SDL_FreeSurface(rendered);
        // surfacePixels returns nothing for an empty or oversized surface, and such a run is
        // skipped.
        if (pixels) drawWithAlpha(dst, x + run.x, y + run.y, pixels->colour, pixels->alpha.get());
    }
}

} // namespace orvel
