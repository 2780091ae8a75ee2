#pragma once

#include "gfx/text.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;
typedef struct _FcConfig FcConfig;

namespace orvel {

// Caption text through SDL2_ttf. A face name the machine lacks is matched by
// fontconfig to the nearest face it has; sizes are points at 96 dpi. Bold and
// italic come from the matched face, or are synthesised when it has none.
// A character the face lacks (a Japanese one in a Latin face, say) is drawn
// in the nearest installed face that has it, on the same baseline; only where
// no face has it does the face's own box for a missing glyph show.
// Main thread only.
class TtfTextRenderer final : public TextRenderer {
  public:
    TtfTextRenderer();
    ~TtfTextRenderer() override;
    bool ready() const { return ready_; }

    TSize measure(const TFont& font, std::string_view text) override;
    void draw(Bitmap& dst, int x, int y, const TFont& font, std::string_view text) override;

    // The font file fontconfig picks for a face name and style ("" when none).
    std::string matchFontFile(const std::string& name, bool bold, bool italic) const;

    // What fontconfig says about one face: its file and its own style.
    struct Match {
        std::string file;
        int index = 0;
        bool bold = false;
        bool italic = false;
    };

  private:
    // A stretch of text drawn in one face, at (x, y) from the text's corner.
    struct Run {
        TTF_Font* face;
        std::string text;
        int x = 0, y = 0;
    };
    struct Layout {
        std::vector<Run> runs;
        TSize size;
    };

    TTF_Font* open(const TFont& font);
    TTF_Font* openMatch(const Match& match, const TFont& font);
    // The face that draws character c: the font's own where it has it.
    TTF_Font* faceFor(TTF_Font* primary, const TFont& font, char32_t c);
    std::vector<Run> runs(TTF_Font* primary, const TFont& font, std::string_view text);
    Layout layout(TTF_Font* primary, const TFont& font, std::string_view text);

    bool ready_ = false;
    // A configuration of our own, released with the renderer: the library's
    // implicit global one is never given back.
    FcConfig* config_ = nullptr;
    std::map<std::tuple<std::string, int, bool, bool, bool, bool>, TTF_Font*> fonts_;
    // Faces opened for characters others lack, by file, index, size and style.
    std::map<std::tuple<std::string, int, int, bool, bool, bool, bool>, TTF_Font*> files_;
    std::map<std::pair<TTF_Font*, char32_t>, TTF_Font*> fallbacks_;
};

} // namespace orvel
