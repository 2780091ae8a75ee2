/*
 * TGIFImage decoding from memory always fails with UnknownFormat, whatever bytes it is given.
 */
#include "platform/gif_image.h"

namespace orvel {

LoadError TGIFImage::loadFromMemory(const std::uint8_t*, std::size_t) { return LoadError::UnknownFormat; }

} // namespace orvel
