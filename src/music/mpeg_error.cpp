/*
 * Turns decoder error codes into message texts and into TMPEGError exceptions that carry the code.
 */
#include "music/mpeg_error.h"

#include <array>

namespace orvel {

std::string MpegErrorText(std::int32_t code) {
    static constexpr std::array<const char*, 6> kTexts = {
        "MPEG library not loaded", "Internal decoder error",       "Incorrect mode",
        "Input stream error",      "Input stream is non-seekable", "Output device failure"};
    // Only 0 to 5 have fixed texts; 254, for example, gives "MPEG decoder error 254".
    if (code >= 0 && code < static_cast<std::int32_t>(kTexts.size())) return kTexts[code];
    return "MPEG decoder error " + std::to_string(code);
}

TMPEGError MpegError(std::int32_t code) {
    // The code is cut to its low 8 bits, so 300 carries 44 while its text still says 300.
    return TMPEGError(MpegErrorText(code), static_cast<std::uint8_t>(code & 0xff));
}

} // namespace orvel
