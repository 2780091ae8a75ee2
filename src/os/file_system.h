#pragma once
// The file calls of the saver's core behind one face: the operating system's
// folder implements it (posix/), and tests install one that keeps its files in
// memory. The core's free functions (ReadSmallFile, ListFolder, FileExists,
// WriteFileSafely, MakeFolders, ...) ask the installed one; they also turn away
// an empty path or one with an embedded NUL, so no implementation sees those.

#include "os/file_reading.h"
#include "os/folder_listing.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orvel {

// What is at a path, symbolic links followed.
struct FileStatus {
    enum class Kind {
        Missing, // nothing of that name (a missing folder on the way included)
        File,    // a regular file
        Folder,
        Other,   // a pipe, a device, a socket
        Unknown, // there may be something, but it cannot be asked about
    };
    Kind kind = Kind::Missing;
    // Identity, to notice a change later; meaningful for File and Folder.
    long long size = 0, mtimeNs = 0, inode = 0, device = 0;
};

// A regular file opened for reads anywhere in it.
class ReadableFile {
  public:
    virtual ~ReadableFile() = default;
    // Reads up to `size` bytes at `offset`; fewer only at the end of the file
    // or on an error.
    virtual std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t size) = 0;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    virtual FileStatus Status(const std::string& path) = 0;
    // As the free ReadSmallFile: whole, when a regular file of at most `limit` bytes.
    virtual SmallFile ReadSmallFile(const std::string& path, std::size_t limit) = 0;
    // The regular file at `path` opened for reading, without ever waiting for
    // a pipe's writer; null for anything else.
    virtual std::unique_ptr<ReadableFile> OpenRegular(const std::string& path) = 0;
    // As the free ListFolder.
    virtual FolderListing ListFolder(const std::string& folder) = 0;
    // Puts `bytes` in the place of the file at `path` (made when missing; a
    // link replaced at the file it names) so that a reader finds the old file
    // or the new one whole, never a mix. A read-only file, or anything but a
    // regular file, is left alone. False when the old file is unchanged.
    virtual bool ReplaceFile(const std::string& path, const std::string& bytes) = 0;
    // Makes the folder `path` in an existing parent, readable by its owner
    // alone; true when it was made or was there.
    virtual bool MakeFolder(const std::string& path) = 0;
    // True when this user may run the file at `path`.
    virtual bool IsExecutable(const std::string& path) = 0;
};

// The operating system's files; defined in the system's own folder.
FileSystem& OsFileSystem();

// The file system the core uses: the installed one, else the system's.
FileSystem& InstalledFileSystem();
// Installs `files` (null: the system's again) and returns the one before. For
// tests, before the threads that read files start.
FileSystem* InstallFileSystem(FileSystem* files);

// True for a path the file system can be asked about: not empty, and no
// embedded NUL, which would silently name a different file.
bool AskablePath(const std::string& path);

} // namespace orvel
