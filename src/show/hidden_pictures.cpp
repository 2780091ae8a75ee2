/*
 * Keeps a per-user list of hidden pictures, keyed by content and shared through one file that
 * several savers may change. `HiddenList` holds the parsed entries, keeps the lines it cannot
 * read, and turns both back into text. `LoadHiddenList` and `StoreHiddenList` move the list to and
 * from disk. `HiddenPictures` guards the loaded list with a mutex, rereads it when the file's
 * size, time, inode or device change, and remembers each path's key until that picture's file
 * changes. `Hide` merges into a fresh read taken under a file lock, so concurrent savers keep each
 * other's entries.
 */
#include "show/hidden_pictures.h"

#include <algorithm>
#include <charconv>

#include "base/sha256.h"
#include "config/ini_file.h"
#include "os/file_lock.h"
#include "os/file_reading.h"
#include "os/file_system.h"
#include "os/library_output.h"
#include "os/paths.h"
#include "os/state_folder.h"

namespace orvel {
namespace {

// First line of every list file. `Parse` rejects text whose first line differs, and
// `LoadHiddenList` then marks the file not writable.
constexpr std::string_view kHeader = "orvel hidden 1";
constexpr std::size_t kHexDigits = 64;
// Keys remembered by path; past this the memory starts afresh.
constexpr std::size_t kMaxKnownKeys = 4096;

// Hashes at most `kKeyedBytes` from the start, in 64 KiB chunks. A 3 MiB file is hashed over its
// first MiB, while the key carries the full size. Non-regular files and negative sizes give no
// key.
std::optional<std::string> KeyOfFile(const std::string& path, const FileStatus& status) {
    if (status.kind != FileStatus::Kind::File || status.size < 0) return std::nullopt;
    const std::unique_ptr<ReadableFile> file = InstalledFileSystem().OpenRegular(path);
    if (!file) return std::nullopt;
    const std::uint64_t want = std::min<std::uint64_t>(std::uint64_t(status.size), kKeyedBytes);
    std::vector<std::uint8_t> chunk(64 * 1024);
    Sha256 hash;
    for (std::uint64_t at = 0; at < want;) {
        const std::size_t n = file->ReadAt(
            at, chunk.data(), std::size_t(std::min<std::uint64_t>(chunk.size(), want - at)));
        // A zero-byte read before `want` is reached gives no key rather than a partial hash.
        if (n == 0) return std::nullopt;
        hash.Update(chunk.data(), n);
        at += n;
    }
    return HexDigest(hash.Finish()) + " " + std::to_string(status.size);
}

// Accepts 64 lowercase hex digits, a space, then a whole non-negative decimal with nothing after
// it. Uppercase hex or a size such as "12x" is refused.
bool IsKey(std::string_view key) {
    if (key.size() <= kHexDigits + 1 || key[kHexDigits] != ' ') return false;
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (!std::all_of(key.begin(), key.begin() + kHexDigits, hex)) return false;
    const std::string_view size = key.substr(kHexDigits + 1);
    long long value = 0;
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), value);
    return error == std::errc() && end == size.data() + size.size() && value >= 0;
}

// Doubles each backslash and writes a newline as backslash-n, so every entry stays on one line.
// `Unescaped` undoes exactly these two.
std::string Escaped(std::string_view path) {
    std::string text;
    for (const char c : path)
        text += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : std::string(1, c);
    return text;
}

std::optional<std::string> Unescaped(std::string_view text) {
    std::string path;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            path += text[i];
            continue;
        }
        // A trailing backslash, or a backslash followed by anything other than a backslash or n,
        // makes the path unreadable, so `Parse` keeps the line as is.
        if (++i == text.size() || (text[i] != '\\' && text[i] != 'n')) return std::nullopt;
        path += text[i] == 'n' ? '\n' : '\\';
    }
    return path;
}

} // namespace

// Unlike `HiddenPictures::KeyOf`, this hashes the file on every call, with no remembered key.
std::optional<std::string> PictureKey(const std::string& path) {
    if (!AskablePath(path)) return std::nullopt;
    return KeyOfFile(path, InstalledFileSystem().Status(path));
}

// Clears both vectors first so a repeated parse leaves nothing stale. Empty text is a valid empty
// list.
bool HiddenList::Parse(std::string_view text) {
    entries_.clear();
    kept_.clear();
    if (text.empty()) return true;
    std::size_t end = text.find('\n');
    if (text.substr(0, end) != kHeader) return false;
    // The last line may lack a newline: `find` then gives npos and `substr` runs to the end, which
    // also ends the loop.
    while (end != std::string_view::npos) {
        const std::size_t start = end + 1;
        end = text.find('\n', start);
        const std::string_view line = text.substr(start, end - start);
        if (line.empty()) continue;
        // The key is the hash and the size; the path follows after a space.
        const std::size_t space = line.find(' ', kHexDigits + 1);
        const std::optional<std::string> path =
            space == std::string_view::npos ? std::nullopt : Unescaped(line.substr(space + 1));
        // Lines with no path, an empty path, a bad escape or a malformed key go to `kept_`, not
        // away, so `Text` writes them back.
        if (path && !path->empty() && IsKey(line.substr(0, space)))
            entries_.push_back({std::string(line.substr(0, space)), *path});
        else
            kept_.emplace_back(line);
    }
    return true;
}

// Writes the header, then the entries in stored order, then the kept lines, so kept lines end up
// after all entries on each rewrite.
std::string HiddenList::Text() const {
    std::string text = std::string(kHeader) + "\n";
    for (const Entry& entry : entries_)
        text += entry.key + " " + Escaped(entry.path) + "\n";
    for (const std::string& line : kept_)
        text += line + "\n";
    return text;
}

bool HiddenList::Contains(std::string_view key) const {
    return std::ranges::any_of(entries_, [&](const Entry& entry) { return entry.key == key; });
}

// Keys stay unique: hiding a listed picture again only updates its path.
void HiddenList::Add(std::string key, std::string path) {
    for (Entry& entry : entries_)
        if (entry.key == key) {
            entry.path = std::move(path);
            return;
        }
    entries_.push_back({std::move(key), std::move(path)});
}

std::size_t HiddenList::RemoveKey(std::string_view key) {
    return std::erase_if(entries_, [&](const Entry& entry) { return entry.key == key; });
}

// Compares stored paths exactly and may remove several entries that share a path.
std::size_t HiddenList::RemovePath(std::string_view path) {
    return std::erase_if(entries_, [&](const Entry& entry) { return entry.path == path; });
}

std::size_t HiddenList::RemoveAll() {
    const std::size_t count = entries_.size();
    entries_.clear();
    return count;
}

// The name is appended to the state folder's text as is. No folder gives an empty name, which
// `LoadHiddenList` reads as an empty list and `Hide` refuses.
std::string HiddenPicturesFile() {
    const std::string folder = StateFolder();
    return folder.empty() ? std::string() : folder + "hidden-pictures";
}

LoadedHiddenList LoadHiddenList(const std::string& file) {
    LoadedHiddenList loaded;
    if (file.empty()) return loaded;
    const SmallFile read = ReadSmallFile(file);
    // A missing file keeps size -1 and stays writable. `RefreshLocked` reads the -1 as "was
    // missing".
    if (read.status == SmallFile::Outcome::Missing) return loaded;
    loaded.size = read.size;
    loaded.mtimeNs = read.mtimeNs;
    loaded.inode = read.inode;
    loaded.device = read.device;
    // The file's identity is recorded even when reading fails, so an unreadable file is not reread
    // until it changes.
    if (read.status != SmallFile::Outcome::Read) {
        WriteLogLine("the hidden pictures list " + file +
                     " cannot be read; nothing is hidden, and the file is left as it is");
        loaded.writable = false;
    } else if (!loaded.list.Parse(read.bytes)) {
        WriteLogLine(file + " is not a list of hidden pictures; nothing is hidden, and the "
                            "file is left as it is");
        loaded.writable = false;
    } else if (const std::size_t kept = loaded.list.KeptLines().size()) {
        WriteLogLine(std::to_string(kept) + " line(s) of " + file +
                     " cannot be read; they are kept as they are");
    }
    return loaded;
}

bool StoreHiddenList(const std::string& file, const HiddenList& list) {
    return !file.empty() && MakeFolders(FolderOf(file)) && WriteFileSafely(file, list.Text());
}

// Callers hold `mutex_`. After a first read, a missing file counts as current only if it was
// missing last time. An existing file counts as current only if size, time, inode and device all
// match; anything else loads again.
void HiddenPictures::RefreshLocked() {
    if (read_) {
        const FileStatus now = InstalledFileSystem().Status(file_);
        const bool missing = now.kind == FileStatus::Kind::Missing;
        if (missing ? loaded_.size < 0
                    : now.size == loaded_.size && now.mtimeNs == loaded_.mtimeNs &&
                          now.inode == loaded_.inode && now.device == loaded_.device)
            return;
    }
    loaded_ = LoadHiddenList(file_);
    read_ = true;
}

HiddenPictures::Verdict HiddenPictures::Look(const std::string& path, bool wantKey) {
    // Only the emptiness check runs under the lock. Hashing the picture happens after the lock is
    // released, and `Lists` takes the lock again.
    bool empty;
    {
        const std::lock_guard lock(mutex_);
        if (!file_.empty()) RefreshLocked();
        empty = loaded_.list.Entries().empty();
    }
    Verdict verdict;
    // With an empty list and no key wanted, the picture file is never opened.
    if (empty && !wantKey) return verdict;
    verdict.key = KeyOf(path);
    verdict.hidden = verdict.key && Lists(*verdict.key);
    return verdict;
}

bool HiddenPictures::Lists(std::string_view key) {
    const std::lock_guard lock(mutex_);
    return loaded_.list.Contains(key);
}

bool HiddenPictures::Hide(const std::string& key, const std::string& path) {
    const std::lock_guard lock(mutex_);
    // Read afresh, under the list's lock: another saver may hide a picture
    // at the same moment, and its change must not be written over.
    const bool folder = !file_.empty() && MakeFolders(FolderOf(file_));
    std::optional<FileLock> shared;
    if (folder) shared.emplace(file_, kListLockWaitMs);
    LoadedHiddenList fresh = LoadHiddenList(file_);
    if (file_.empty() || !fresh.writable) {
        WriteLogLine("cannot hide " + path + ": no hidden pictures list to write to");
        return false;
    }
    fresh.list.Add(key, path);
    if (!StoreHiddenList(file_, fresh.list)) {
        WriteLogLine("cannot hide " + path + ": " + file_ + " cannot be written");
        return false;
    }
    // Clearing `read_` makes `RefreshLocked` reload the file just written instead of comparing
    // identities.
    read_ = false;
    RefreshLocked();
    return true;
}

std::optional<std::string> HiddenPictures::KeyOf(const std::string& path) {
    if (!AskablePath(path)) return std::nullopt;
    const FileStatus status = InstalledFileSystem().Status(path);
    {
        const std::lock_guard lock(mutex_);
        const auto known = keys_.find(path);
        // A remembered key is reused only while size, modification time and inode match the
        // current status.
        if (known != keys_.end() && known->second.size == status.size &&
            known->second.mtimeNs == status.mtimeNs && known->second.inode == status.inode)
            return known->second.key;
    }
    // Read without the lock: other threads ask meanwhile.
    std::optional<std::string> key = KeyOfFile(path, status);
    if (!key) return key;
    const std::lock_guard lock(mutex_);
    // When 4096 paths are remembered, the whole map is emptied rather than trimmed, which bounds
    // its size.
    if (keys_.size() >= kMaxKnownKeys) keys_.clear();
    keys_[path] = {status.size, status.mtimeNs, status.inode, *key};
    return key;
}

// The weak pointer shares one instance while any holder lives. Once the last holder is gone, the
// next call builds a fresh instance that reads the file again.
std::shared_ptr<HiddenPictures> UsersHiddenPictures() {
    static std::mutex mutex;
    static std::weak_ptr<HiddenPictures> shared;
    const std::lock_guard lock(mutex);
    std::shared_ptr<HiddenPictures> pictures = shared.lock();
    if (!pictures) {
        pictures = std::make_shared<HiddenPictures>(HiddenPicturesFile());
        shared = pictures;
    }
    return pictures;
}

} // namespace orvel
