#pragma once
// Reading the saver's own small files (settings, registry, read-me) so that no
// file can hang or bloat the process: the file is opened without blocking,
// checked with fstat, and read only when it is a regular file within a size
// limit. A pipe, a device or a folder reads as unreadable, never as empty.

#include <cstddef>
#include <string>

namespace orvel {

// The largest settings, registry or read-me file the saver reads. Real ones
// are a few kilobytes; a picture list of a hundred thousand entries stays
// well below this.
inline constexpr std::size_t kMaxSmallFileSize = 16u * 1024 * 1024;

struct SmallFile {
    enum class Outcome {
        Read,       // `bytes` holds the whole file
        Missing,    // no file of that name (a missing folder on the way included)
        Unreadable, // not a regular file, too large, or an error while reading
    };
    Outcome status = Outcome::Missing;
    std::string bytes;
    // Identity of what was read, to notice a change later.
    long long size = 0, mtimeNs = 0, inode = 0, device = 0;
};

// Reads `path` whole when it is a regular file of at most `limit` bytes.
SmallFile ReadSmallFile(const std::string& path, std::size_t limit = kMaxSmallFileSize);

} // namespace orvel
