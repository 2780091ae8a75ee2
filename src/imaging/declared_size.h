#pragma once

#include "gfx/rect.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orvel {

// What a picture file's header says about its size, read without decoding,
// so that a giant declared size is refused before a decoder allocates for it.
enum class HeaderCheck { Fits, TooLarge, Unreadable };

// Checks the header of a file in format `extension` (upper case, dot
// included, e.g. ".PNG") with its format's reader. Formats without one are
// Unreadable; a header too short, inconsistent or of another format is
// Unreadable too.
HeaderCheck checkDeclaredSize(std::string_view extension, std::span<const std::uint8_t> file);

// The size a header declares, or nothing when it cannot be read.
std::optional<TSize> declaredSize(std::string_view extension, std::span<const std::uint8_t> file);

// The readers of the picture-format table, one per header layout. Each also
// checks the format's signature, so content of another kind is refused.
namespace HeaderSize {
using Size = std::optional<TSize>;
using Bytes = std::span<const std::uint8_t>;
Size png(Bytes file);
Size bmp(Bytes file);
Size icon(Bytes file);   // icon directory (type 1)
Size cursor(Bytes file); // cursor directory (type 2)
Size tga(Bytes file);    // no signature: any 18-byte header reads
Size pcx(Bytes file);
Size webp(Bytes file);
Size tiff(Bytes file);
Size heif(Bytes file); // HEIF with HEVC or the general brands, never AVIF
Size avif(Bytes file);
// The same, turned as the container's own rotation turns the picture.
Size heifUpright(Bytes file);
Size avifUpright(Bytes file);
} // namespace HeaderSize

} // namespace orvel
