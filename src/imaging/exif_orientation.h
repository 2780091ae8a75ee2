#pragma once

#include <cstdint>

#include "gfx/orientation.h"
#include <libexif/exif-data.h>
#include <memory>
#include <span>

namespace orvel {

using ExifBlock = std::unique_ptr<ExifData, void (*)(ExifData*)>;

// The tags of a file's EXIF block as stored, without repair and without tags
// added that the file lacks: the block of a JPEG's APP1 segment, or a bare
// block starting "Exif\0\0". Empty directories when there is none; nullptr
// only when libexif has no memory.
ExifBlock readExifBlock(std::span<const std::uint8_t> file);

// The orientation that a file's EXIF block gives its primary picture; Upright
// when there is no block, no tag, or a value outside 1..8.
Orientation exifOrientation(std::span<const std::uint8_t> file);

} // namespace orvel
