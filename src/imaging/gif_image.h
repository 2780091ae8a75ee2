#pragma once

#include "imaging/decoded_image.h"

namespace orvel {

// The first image of a GIF file (giflib), drawn on the file's logical screen
// filled with its background colour; transparent pixels show that colour, and
// so do the rows missing from a file cut short.
class TGIFImage final : public DecodedImage {
  public:
    LoadError loadFromMemory(const std::uint8_t* data, std::size_t size) override;
};

} // namespace orvel
