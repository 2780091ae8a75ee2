#pragma once
// The pictures the user hid from the show: one list in the state folder that
// every saver of the user reads, so a picture hidden in one show is skipped
// by all of them. The pictures and their folders are never written to.
//
// A picture is known by its content, not its name: the SHA-256 of its first
// MiB and its size, so it stays hidden when renamed or moved (and a copy of
// it is hidden too). Each entry also keeps the path it was last known by, for
// listing and for taking back a picture that is gone.
//
// The file is "orvel hidden 1", then one line per picture: the key (64 hex
// digits, a space, the size), a space, and the path ("\\" and "\n" escaped).
// A line that cannot be read is kept as it is and written back; a file of
// another kind, or one that cannot be read, counts as an empty list and is
// never written over.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

// How much of a picture its key reads.
inline constexpr std::size_t kKeyedBytes = 1u << 20;

// The key of the picture file at `path`; nothing when it cannot be read.
std::optional<std::string> PictureKey(const std::string& path);

// The list as its file holds it.
class HiddenList {
  public:
    struct Entry {
        std::string key, path;
        bool operator==(const Entry&) const = default;
    };

    // The list a file's text holds; false when the text is not a list at all.
    bool Parse(std::string_view text);
    std::string Text() const;

    bool Contains(std::string_view key) const;
    // Adds the picture, or gives a listed one its new path.
    void Add(std::string key, std::string path);
    // Take entries back; each returns how many went.
    std::size_t RemoveKey(std::string_view key);
    std::size_t RemovePath(std::string_view path);
    std::size_t RemoveAll();

    const std::vector<Entry>& Entries() const { return entries_; }
    // The lines that could not be read, kept for the next write.
    const std::vector<std::string>& KeptLines() const { return kept_; }

  private:
    std::vector<Entry> entries_;
    std::vector<std::string> kept_;
};

// The list's file in the state folder; "" when the environment names none.
std::string HiddenPicturesFile();

// The list read from `file`, what went wrong said in the log. A missing file
// is an empty list; `writable` is false when the file is there but could not
// be read as a list, so that nothing writes over it.
struct LoadedHiddenList {
    HiddenList list;
    bool writable = true;
    // Identity of the file read, to notice a change.
    long long size = -1, mtimeNs = 0, inode = 0, device = 0;
};
LoadedHiddenList LoadHiddenList(const std::string& file);
// Puts `list` in place of `file` whole (a reader sees the old or the new list).
bool StoreHiddenList(const std::string& file, const HiddenList& list);

// How long a change of the list waits for another saver's change to finish.
inline constexpr int kListLockWaitMs = 2000;

// The list as the show asks it, from any thread: read again whenever its
// file changed, so a picture another saver hid is skipped here too.
class HiddenPictures {
  public:
    explicit HiddenPictures(std::string file) : file_(std::move(file)) {}

    struct Verdict {
        bool hidden = false;
        std::optional<std::string> key; // read when the list has entries or asked for
    };
    // Whether the picture at `path` is hidden. The picture itself is read only
    // when the list holds any entry or `wantKey` asks for its key.
    Verdict Look(const std::string& path, bool wantKey);
    // Whether the key is listed, as last read; no file is read.
    bool Lists(std::string_view key);
    // Adds the picture to the file, merged with what other savers added
    // since; false (and a line in the log) when the list cannot be written.
    bool Hide(const std::string& key, const std::string& path);

    // The key of the picture at `path`, remembered while the file's size and
    // time stay the same.
    std::optional<std::string> KeyOf(const std::string& path);

  private:
    void RefreshLocked();

    struct Known {
        long long size, mtimeNs, inode;
        std::string key;
    };
    const std::string file_;
    std::mutex mutex_;
    LoadedHiddenList loaded_;
    bool read_ = false;
    std::map<std::string, Known> keys_;
};

// The user's list, one for the whole process.
std::shared_ptr<HiddenPictures> UsersHiddenPictures();

} // namespace orvel
