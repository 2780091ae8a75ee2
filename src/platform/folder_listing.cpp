/*
 * Lists one folder's entries, split into regular files and subfolders, and records the device and
 * inode of the folder itself. Names come in readdir order, unsorted.
 */
#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace orvel {

FolderListing ListFolder(const std::string& folder) {
    FolderListing listing;
    if (folder.empty() || folder.find('\0') != std::string::npos) return listing;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return listing;
    struct stat st;
    if (::fstat(::dirfd(dir.get()), &st) != 0) return listing;
    // opened is set only once the folder's own identity has been read.
    listing.opened = true;
    listing.device = std::uint64_t(st.st_dev);
    listing.inode = std::uint64_t(st.st_ino);
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = entry->d_type;
        // Links and file systems that do not say the kind are asked, the link followed.
        if (type == DT_LNK || type == DT_UNKNOWN) {
            // Flag 0 follows links; a dangling link or a failing stat drops the entry.
            if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) != 0) continue;
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        // Other kinds, such as sockets and pipes, are left out.
        if (type == DT_REG)
            listing.files.emplace_back(name);
        else if (type == DT_DIR)
            listing.folders.emplace_back(name);
    }
    return listing;
}

} // namespace orvel
