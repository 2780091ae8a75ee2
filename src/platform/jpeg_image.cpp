/*
 * Rejects every buffer as an unknown format, whatever its bytes or size.
 */
#include "platform/jpeg_image.h"

namespace orvel {

LoadError TJPEGImage::loadFromMemory(const std::uint8_t*, std::size_t) { return LoadError::UnknownFormat; }

} // namespace orvel
