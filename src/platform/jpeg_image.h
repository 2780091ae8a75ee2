#pragma once

#include "platform/decoded_image.h"

namespace orvel {

// A JPEG picture decoded by libjpeg with its default decompression options.
// Damaged data (a truncated file included) fails the load rather than give
// a partly grey picture.
class TJPEGImage final : public DecodedImage {
  public:
    LoadError loadFromMemory(const std::uint8_t* data, std::size_t size) override;
};

} // namespace orvel
