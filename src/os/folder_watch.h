#pragma once
// Being told when files come into or leave folders, so the picture list can
// follow a library without listing it again and again. The system's folder
// defines it (posix/: inotify).
//
// Threads: one thread uses a watch (the show's main thread).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvel {

// One thing that happened in a watched folder.
struct FolderChange {
    enum class Kind : std::uint8_t {
        FileIn,     // a file written to its end, or moved in
        FileOut,    // a file deleted or moved away
        FolderIn,   // a sub-folder made or moved in
        FolderOut,  // a sub-folder deleted or moved away
        FolderGone, // the watched folder itself went; its watch has ended
        Overflow,   // the system dropped changes: only a fresh listing knows
    };
    Kind kind;
    std::string folder; // the watched folder, ending with a separator ("" for Overflow)
    std::string name;   // the file or sub-folder ("" for FolderGone and Overflow)
};

class FolderWatch {
  public:
    enum class Outcome : std::uint8_t {
        Watching,
        Unseen,       // the system would not tell of this folder's changes (a network mount)
        LimitReached, // the user's watches are used up; no further folder can be added
    };

    virtual ~FolderWatch() = default;
    // Readable while changes wait to be read; the event loop sleeps on it.
    virtual int Descriptor() const = 0;
    // Starts watching `folder` (ending with a separator); watching it again is harmless.
    virtual Outcome Watch(const std::string& folder) = 0;
    virtual void Unwatch(const std::string& folder) = 0;
    // Appends the changes waiting now, without waiting for more.
    virtual void Read(std::vector<FolderChange>& changes) = 0;
};

// The system's watch; null where it has none to give.
std::unique_ptr<FolderWatch> OpenFolderWatch();

} // namespace orvel
