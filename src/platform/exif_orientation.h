#pragma once

#include <cstdint>
#include <span>

namespace orvel {

// The orientation (1..8) that a file's EXIF block gives its primary picture:
// the block of a JPEG's APP1 segment, or a bare block starting "Exif\0\0".
// 1 when there is no block, no tag, or a value outside 1..8.
int exifOrientation(std::span<const std::uint8_t> file);

} // namespace orvel
