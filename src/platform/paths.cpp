/*
 * Helpers for file paths: splitting off file names and extensions, case-blind wildcard matching,
 * existence checks, listing a folder's files by mask, and finding and keeping the executable's
 * path. Checks that reach the file system first refuse empty paths and paths holding a NUL byte.
 * FindFiles combines WithTrailingSeparator, MatchesMask and a regular-file test for each entry.
 * ExePathFromArgv0 turns argv[0] into an absolute path, and SetExePath stores that path in a
 * function-local static that ExePath and ExeFolder read back.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

// Only ASCII letters change; every other byte, UTF-8 included, must match exactly.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// A path the file system can be asked about: no embedded NUL, which would
// silently name a different file.
bool Askable(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

// Empty until SetExePath is called, so ExePath returns "" and ExeFolder returns "./" before then.
std::string& ExePathStore() {
    static std::string path;
    return path;
}

} // namespace

bool EndsWithSeparator(std::string_view path) {
    return !path.empty() && IsPathSeparator(path.back());
}

std::string WithTrailingSeparator(std::string folder) {
    if (!EndsWithSeparator(folder)) folder += kPathSeparator;
    return folder;
}

// Backslash, slash and colon all end a folder part, so "C:pic.jpg" gives "pic.jpg" and "dir/"
// gives "".
std::string_view FileNamePart(std::string_view path) {
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Cuts at the last dot: "a.b.jpg" gives "a.b", and ".hidden" gives "".
std::string_view WithoutExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string FileBaseName(std::string_view path) {
    return std::string(WithoutExtension(FileNamePart(path)));
}

// Only "/" separates here, so "dir\\app.exe" gives "dir\\app".
std::string ExeBaseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(
        WithoutExtension(slash == std::string_view::npos ? path : path.substr(slash + 1)));
}

// Example: name "ab.JPG" against mask "*.jpg". The "*" is recorded at name position 0. "." fails
// against "a" and then "b", and each failure retries one byte later; from position 2 ".JPG"
// matches case-blind. "?" matches any one byte. An empty mask matches only an empty name.
bool MatchesMask(std::string_view name, std::string_view mask) {
    // Greedy match with one back-tracking point: the last "*" seen.
    std::size_t n = 0, m = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || Lower(mask[m]) == Lower(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            // Lets the last "*" swallow one more name byte and restarts the match right after it.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left at the end match an empty rest, so "abc" matches "abc*".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

bool FileExists(const std::string& path) {
    struct stat st;
    return Askable(path) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st;
    return Askable(path) && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void FindFiles(std::string folder, std::string_view mask, TextList& target, bool withExtension) {
    // Cleared first, so every early return leaves the list empty.
    target.clear();
    folder = WithTrailingSeparator(std::move(folder));
    if (!Askable(folder)) return;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    // The first iteration error ends the listing; names found before it are kept.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!MatchesMask(name, mask)) continue;
        // Special files (pipes, devices) are not pictures: opening one could block.
        std::error_code statError;
        // The test follows symbolic links, and an entry whose status cannot be read counts as not
        // regular.
        if (!it->is_regular_file(statError)) continue;
        target.emplace_back(withExtension ? name : std::string(WithoutExtension(name)));
    }
}

std::string ExePathFromArgv0(std::string_view argv0) {
    namespace fs = std::filesystem;
    std::string given(argv0);
    if (given.empty()) return given;
    if (given.find('/') == std::string::npos) {
        // Started by name: the shell found it on PATH, so look there the same way.
        const char* pathVar = std::getenv("PATH");
        // An unset PATH is treated like an empty one, which searches only the current folder.
        std::string_view dirs = pathVar ? pathVar : "";
        while (true) {
            const std::size_t colon = dirs.find(':');
            const std::string_view dir = dirs.substr(0, colon);
            const std::string candidate =
                (std::filesystem::path(dir.empty() ? std::string_view(".") : dir) / given).string();
            // A candidate must be both executable and a regular file; otherwise the search goes on
            // to the next entry.
            if (::access(candidate.c_str(), X_OK) == 0 && FileExists(candidate)) {
                given = candidate;
                break;
            }
            // When no entry matches, `given` stays the bare name and is resolved against the
            // current folder below.
            if (colon == std::string_view::npos) break;
            dirs.remove_prefix(colon + 1);
        }
    }
    std::error_code ec;
    fs::path absolute =
        fs::path(given).is_absolute() ? fs::path(given) : fs::current_path(ec) / given;
    // Removes "." and ".." as text only; symbolic links are not resolved.
    return absolute.lexically_normal().string();
}

void SetExePath(std::string path) {
    ExePathStore() = std::move(path);
}

const std::string& ExePath() {
    return ExePathStore();
}

std::string FolderOf(std::string_view path) {
    const std::size_t cut = path.rfind('/');
    // "/app" gives "/", which keeps the trailing slash.
    if (cut == std::string_view::npos) return "./";
    return std::string(path.substr(0, cut + 1));
}

std::string ExeFolder() {
    return FolderOf(ExePath());
}

} // namespace orvel
