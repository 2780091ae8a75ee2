#pragma once
// One look at a folder: its regular files and its sub-folders, symbolic
// links followed, in the order the folder listing gives them, with the
// folder's identity so a walk can tell a folder it has seen already.

#include "os/paths.h"

#include <cstdint>

namespace orvel {

struct FolderListing {
    // False when the folder could not be opened; everything below is empty.
    bool opened = false;
    // The folder itself, as the file system knows it (a link resolved).
    std::uint64_t device = 0, inode = 0;
    TextList files;   // names of regular files; pipes and devices never count
    TextList folders; // names of sub-folders, without "." and ".."
};

// Lists `folder` (with or without its final separator).
FolderListing ListFolder(const std::string& folder);

} // namespace orvel
