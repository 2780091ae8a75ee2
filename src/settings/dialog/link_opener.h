#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace orvel {

// The address a website label may open, or nothing. Only http:// and https://
// addresses leave the saver; a bare "www." address is taken as https://. The
// text comes from the settings file, so anything else (file:, javascript:, a
// command line, text with blanks or control characters) is refused.
std::optional<std::string> LinkTarget(std::string_view text);

// Starts `opener` (looked up on PATH, no shell) with the address as its only
// argument; returns its process id, or -1 when it could not start. The caller
// reaps it.
pid_t SpawnLinkOpener(const std::string& opener, const std::string& address);

// Opens the label text in the desktop's default handler when LinkTarget
// accepts it. The outcome is ignored, as a click on a link should be.
void OpenLink(std::string_view text);

} // namespace orvel
