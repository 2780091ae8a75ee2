#pragma once
// The EXIF block of a HEIF or AVIF file, found by our own reading of its
// boxes: the metadata library finds none in some files that hold one (a HEIC
// photo of the test corpus among them), so this reading stands behind it.

#include <cstdint>
#include <optional>
#include <vector>

#include "os/file_system.h"

namespace orvel {

// The block as "Exif\0\0" and the TIFF data; none when the file has none.
std::optional<std::vector<std::uint8_t>> heifExifBlock(ReadableFile& file, std::uint64_t size);

} // namespace orvel
