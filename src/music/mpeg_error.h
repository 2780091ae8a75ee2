#pragma once
// The one error type of the MPEG player: a message text and an 8-bit code,
// the decoder library's "LastError" code or one of the player's own.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace orvel {

class TMPEGError : public std::runtime_error {
  public:
    TMPEGError(const std::string& message, std::uint8_t code)
        : std::runtime_error(message), ErrorCode(code) {}

    std::uint8_t ErrorCode;
};

// Codes the player raises besides the library's own.
inline constexpr std::int32_t kMpegNotLoaded = 0;
inline constexpr std::int32_t kMpegIncorrectMode = 2;
inline constexpr std::int32_t kMpegNoStream = 254;

// The text for a library error code: the fixed texts of codes 0 to 5, and a
// numbered text for any other code.
std::string MpegErrorText(std::int32_t code);

// The error for a code: its text, and the code's low 8 bits.
TMPEGError MpegError(std::int32_t code);

} // namespace orvel
