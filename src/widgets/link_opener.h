#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel {

// The address a website label may open, or nothing. Only http:// and https://
// addresses leave the saver; a bare "www." address is taken as https://. The
// text comes from the settings file, so anything else (file:, javascript:, a
// command line, text with blanks or control characters) is refused.
std::optional<std::string> LinkTarget(std::string_view text);

// Opens the label text in the desktop's default handler when LinkTarget
// accepts it. The outcome is ignored, as a click on a link should be.
void OpenLink(std::string_view text);

} // namespace orvel
