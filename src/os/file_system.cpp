/*
 * Holds the file system that the core's free functions ask. It is swapped atomically, so threads
 * that read files see a test's installed one. The free ReadSmallFile and ListFolder refuse
 * unaskable paths first.
 */
#include "os/file_system.h"

#include <atomic>

namespace orvel {

namespace {

std::atomic<FileSystem*> installed{nullptr};

} // namespace

FileSystem& InstalledFileSystem() {
    FileSystem* files = installed.load(std::memory_order_acquire);
    return files ? *files : OsFileSystem();
}

FileSystem* InstallFileSystem(FileSystem* files) {
    return installed.exchange(files, std::memory_order_acq_rel);
}

bool AskablePath(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

SmallFile ReadSmallFile(const std::string& path, std::size_t limit) {
    // An empty or NUL-bearing path returns the default SmallFile: Missing, with no bytes.
    if (!AskablePath(path)) return {};
    return InstalledFileSystem().ReadSmallFile(path, limit);
}

FolderListing ListFolder(const std::string& folder) {
    if (!AskablePath(folder)) return {};
    return InstalledFileSystem().ListFolder(folder);
}

} // namespace orvel
