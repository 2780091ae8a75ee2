/*
 * Finds the state folder from XDG_STATE_HOME, then HOME, each used only when absolute, and creates
 * it level by level through the installed file system.
 */
#include "os/state_folder.h"

#include "os/file_system.h"
#include "os/paths.h"

#include <cstdlib>

namespace orvel {

std::string StateFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return WithTrailingSeparator(state) + "orvel/";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return WithTrailingSeparator(home) + ".local/state/orvel/";
    return {};
}

bool MakeFolders(const std::string& folder) {
    if (!AskablePath(folder)) return false;
    if (FolderExists(folder)) return true;
    // Each level in turn from the root; levels that exist are left as they are.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        if (!InstalledFileSystem().MakeFolder(folder.substr(0, slash))) return false;
    // For "/a/b" the loop made "/a" and this call makes "/a/b"; for "/a/b/" the loop already made
    // both levels. The result is the final FolderExists check, whatever MakeFolder reported.
    if (!InstalledFileSystem().MakeFolder(folder)) return false;
    return FolderExists(folder);
}

} // namespace orvel
