#pragma once

#include "platform/text.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;
typedef struct _FcConfig FcConfig;

namespace orvel {

// Caption text through SDL2_ttf. A face name the machine lacks is matched by
// fontconfig to the nearest face it has; sizes are points at 96 dpi. Bold and
// italic come from the matched face, or are synthesised when it has none.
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

  private:
    TTF_Font* open(const TFont& font);

    bool ready_ = false;
    // A configuration of our own, released with the renderer: the library's
    // implicit global one is never given back.
    FcConfig* config_ = nullptr;
    std::map<std::tuple<std::string, int, bool, bool, bool, bool>, TTF_Font*> fonts_;
};

// Installs a TtfTextRenderer as the process's text renderer when fonts can be
// loaded; otherwise the block renderer stays. Call once at start-up.
void installTtfText();

} // namespace orvel
