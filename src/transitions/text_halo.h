#pragma once
// What keeps a caption readable on any picture: a dark outline hugging the
// glyphs and a soft shadow below and to the right of them.

#include "gfx/text.h"

namespace orvel {

// How far past the text's box, in every direction, the halo of text whose box
// is `size` may reach.
int textHaloMargin(TSize size);

// Darkens dst round the text that `text` would draw at (x, y) in `font`: an
// outline a few pixels wide and a blurred shadow, both scaled with the
// font's height. The text itself is not drawn; draw it over this.
// Honours dst's edges and clip region. Main thread (it renders text).
void drawTextHalo(TextRenderer& text, Bitmap& dst, int x, int y, const TFont& font,
                  std::string_view caption);

} // namespace orvel
