#pragma once
// Numbers as the settings file and the command line write them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvel {

// A decimal 32-bit signed number with an optional sign and nothing else.
std::optional<std::int32_t> ParseDecimal32(std::string_view text);

// A settings number: hexadecimal after "0x"/"0X" (when the text is longer than
// two characters) or after "$", up to 32 bits; otherwise ParseDecimal32.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

// A window id as X11 programs write it: hexadecimal after "0x"/"0X", else
// decimal; unsigned, non-zero and within 32 bits, nothing else around it.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

} // namespace orvel
