/*
 * Works out the per-user state folder from XDG_STATE_HOME or HOME, and creates a folder path one
 * level at a time with owner-only permissions.
 */
#include "platform/state_folder.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

namespace orvel {

std::string StateFolder() {
    // A relative or empty value is ignored; when neither variable holds an absolute path the
    // result is empty.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return WithTrailingSeparator(state) + "orvel/";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return WithTrailingSeparator(home) + ".local/state/orvel/";
    return {};
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty() || folder.find('\0') != std::string::npos) return false;
    if (FolderExists(folder)) return true;
    // Each level in turn from the root; levels that exist are left as they are.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        if (::mkdir(folder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // EEXIST is also reported when a plain file has that name, so only this check shows that a
    // folder is really there.
    return FolderExists(folder);
}

} // namespace orvel
