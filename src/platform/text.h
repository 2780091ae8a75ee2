#pragma once

#include "platform/bitmap.h"
#include "platform/rect.h"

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

// The process's text renderer: the installed platform's, else a
// BlockTextRenderer. Main thread only.
TextRenderer& textRenderer();

} // namespace orvel
