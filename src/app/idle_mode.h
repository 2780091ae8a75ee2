#pragma once
// orvelsaver --idle: idle mode's entry (see src/idle/).

#include "idle/idle_options.h" // AsksForIdleMode

#include <string>
#include <vector>

namespace orvel {

// Runs idle mode for the arguments from "--idle" on; the process's exit status.
int RunIdleMode(const std::vector<std::string>& args);

} // namespace orvel
