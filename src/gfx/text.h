#pragma once

#include "gfx/bitmap.h"
#include "gfx/rect.h"

#include <string>
#include <string_view>

namespace orvel {

// A font record: face name, size in points at 96 dots per inch, colour and style.
// The defaults are the platform's default font.
struct TFont {
    std::string Name = "MS Sans Serif";
    int Size = 8;
    TColor Color = 0; // window text: black
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// Measures and draws text (UTF-8). Main thread only.
class TextRenderer {
  public:
    virtual ~TextRenderer() = default;
    // Width and height of the text's box in pixels.
    virtual TSize measure(const TFont& font, std::string_view text) = 0;
    // Draws the text with its box's top-left corner at (x, y) and a
    // transparent background, clipped to the bitmap (and its clip region).
    virtual void draw(Bitmap& dst, int x, int y, const TFont& font, std::string_view text) = 0;
};

// Text renderer without fonts: every character is a solid block of the font
// colour, (Size * 96 / 72) / 2 pixels wide and Size * 96 / 72 pixels high.
// Deterministic; serves headless tests and machines without fonts.
class BlockTextRenderer final : public TextRenderer {
  public:
    TSize measure(const TFont& font, std::string_view text) override;
    void draw(Bitmap& dst, int x, int y, const TFont& font, std::string_view text) override;
};

// Where the caption text comes from: the installed platform hands itself
// down as one, so that drawing text never reaches up for the platform. Its
// renderer may be made on first use.
class TextSource {
  public:
    virtual ~TextSource() = default;
    // The text renderer; null for the block text.
    virtual TextRenderer* Text() { return nullptr; }
};

// Installs `source` (null: none) and returns the one before. Installed before
// any window exists, on the main thread.
TextSource* InstallTextSource(TextSource* source);

// The process's text renderer: the installed source's, else a
// BlockTextRenderer. Main thread only.
TextRenderer& textRenderer();

} // namespace orvel
