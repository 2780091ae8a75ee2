#pragma once

#include "platform/rect.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orvel {

// What a picture file's header says about its size, read without decoding,
// so that a giant declared size is refused before a decoder allocates for it.
enum class HeaderCheck { Fits, TooLarge, Unreadable };

// Checks the header of a file in format `extension` (upper case, dot
// included, e.g. ".PNG"). Formats without a known header layout are
// Unreadable; a header too short or inconsistent is Unreadable too.
HeaderCheck checkDeclaredSize(std::string_view extension, std::span<const std::uint8_t> file);

// The size a header declares, or nothing when it cannot be read.
std::optional<TSize> declaredSize(std::string_view extension, std::span<const std::uint8_t> file);

} // namespace orvel
