#pragma once
// Files held in memory, for tests: a tree a test builds in a few lines,
// including what a disk makes hard to stage (a file replaced by one of the same
// size and time, a write that fails halfway, folder links that loop). Paths
// are absolute, "/" separated; a folder link is followed wherever a path
// passes through it. Safe to use from several threads.

#include "os/file_system.h"

#include <map>
#include <mutex>
#include <optional>

namespace orvel {

class MemoryFileSystem final : public FileSystem {
  public:
    // A file with these bytes, its folders made as needed; an existing file
    // gets a new identity (as a file put in its place would).
    void PutFile(const std::string& path, std::string bytes, long long mtimeNs = 0);
    void PutFolder(const std::string& path);
    // A link at `path` to the folder `target`.
    void PutFolderLink(const std::string& path, const std::string& target);
    // Marks a file read-only: ReplaceFile leaves it alone.
    void SetReadOnly(const std::string& path, bool readOnly);
    // The next `count` ReplaceFile calls fail halfway through writing.
    void FailNextWrites(int count);

    // The bytes of the file at `path` (links followed), if it is one.
    std::optional<std::string> Contents(const std::string& path) const;

    FileStatus Status(const std::string& path) override;
    SmallFile ReadSmallFile(const std::string& path, std::size_t limit) override;
    std::unique_ptr<ReadableFile> OpenRegular(const std::string& path) override;
    FolderListing ListFolder(const std::string& folder) override;
    bool ReplaceFile(const std::string& path, const std::string& bytes) override;
    bool MakeFolder(const std::string& path) override;
    bool IsExecutable(const std::string& path) override;

  private:
    struct Node {
        enum class Kind { File, Folder, Link } kind = Kind::Folder;
        std::string bytes;  // a file's
        std::string target; // a link's
        long long inode = 0, mtimeNs = 0;
        bool readOnly = false;
    };
    // The path with every link on the way replaced by its target; nullopt
    // when links go round.
    std::optional<std::string> Resolve(std::string path) const;
    const Node* Find(const std::string& path) const;
    Node& Put(const std::string& path, Node::Kind kind);

    mutable std::mutex mutex_;
    std::map<std::string, Node> nodes_{{"", Node{}}}; // "" is the root
    long long nextInode_ = 1;
    int failingWrites_ = 0;
};

// Installs a file system for the life of this object.
class ScopedFileSystem {
  public:
    explicit ScopedFileSystem(FileSystem& files) : FBefore(InstallFileSystem(&files)) {}
    ~ScopedFileSystem() { InstallFileSystem(FBefore); }
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

  private:
    FileSystem* FBefore;
};

} // namespace orvel
