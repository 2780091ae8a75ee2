#pragma once

#include <cstdint>
#include <span>

namespace orvel {

// True when a PNG file holds what a picture needs before its pixels: the
// signature, IHDR first, a palette (PLTE) ahead of the image data of a
// palette picture, and an IDAT chunk, every chunk up to it whole in the file.
// Walks the chunk headers only (no CRC, nothing inflated), so a file that
// would send a decoder through chunks past its end is refused up front.
bool pngHoldsPicture(std::span<const std::uint8_t> file);

} // namespace orvel
