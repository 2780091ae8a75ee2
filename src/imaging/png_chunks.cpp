#include "imaging/png_chunks.h"

#include "base/byte_order.h"
#include "imaging/declared_size.h"

namespace orvel {

bool pngHoldsPicture(std::span<const std::uint8_t> file) {
    // The signature, then IHDR with the colour type at its tenth byte.
    if (!HeaderSize::png(file) || BigEndian(&file[8], 4) < 13 || file.size() < 8 + 8 + 13)
        return false;
    constexpr std::uint8_t kPaletteColours = 3;
    constexpr std::uint32_t kLongestChunk = 0x7FFFFFFF;
    const bool palette = file[8 + 8 + 9] == kPaletteColours;
    bool hasPalette = false;
    // Each step passes at least a chunk's 12 bytes of header and CRC, so the
    // walk ends within the file.
    for (std::size_t at = 8; file.size() - at >= 8;) {
        const std::uint32_t length = BigEndian(&file[at], 4);
        const std::uint32_t type = BigEndian(&file[at + 4], 4);
        // Whether the image data is whole is for the decoder to find as it
        // inflates it; every chunk before it must be.
        if (type == FourCc("IDAT")) return !palette || hasPalette;
        if (type == FourCc("IEND") || length > kLongestChunk ||
            file.size() - at - 8 < length + 4ull)
            return false;
        hasPalette |= type == FourCc("PLTE");
        at += 12 + std::size_t(length);
    }
    return false;
}

} // namespace orvel
