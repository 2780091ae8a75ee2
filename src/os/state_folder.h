#pragma once
// Where the saver keeps what it remembers between runs (not settings): the
// user's state folder, $XDG_STATE_HOME/orvel/, else ~/.local/state/orvel/.

#include <string>

namespace orvel {

// The folder, ending with "/"; "" when the environment names no usable one
// (a relative $XDG_STATE_HOME is ignored, as the base-directory rules say).
std::string StateFolder();

// Creates `folder` and its missing parents, each readable by its owner only.
// True when it is a folder afterwards.
bool MakeFolders(const std::string& folder);

} // namespace orvel
