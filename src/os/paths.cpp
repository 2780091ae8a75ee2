/*
 * Path helpers: they split names and extensions, match names against masks with * and ?, ask the
 * installed file system what a path holds, list a folder's matching files, and find the running
 * program's absolute path from argv[0] and PATH. One static string holds the executable path;
 * SetExePath fills it, and ExePath and ExeFolder read it.
 */
#include "os/paths.h"

#include "os/file_system.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orvel {

namespace {

char Lower(char c) {
    // Only ASCII letters are folded, so mask matching ignores case just for A to Z.
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

FileStatus::Kind KindOf(const std::string& path) {
    // An unaskable path counts as Missing without the file system being asked.
    return AskablePath(path) ? InstalledFileSystem().Status(path).kind : FileStatus::Kind::Missing;
}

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

std::string_view FileNamePart(std::string_view path) {
    // Backslash and colon cut too: "C:\pics\a.jpg" gives "a.jpg".
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view WithoutExtension(std::string_view name) {
    // Only the last dot cuts: "a.tar.gz" gives "a.tar", and ".hidden" gives "".
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string FileBaseName(std::string_view path) {
    return std::string(WithoutExtension(FileNamePart(path)));
}

std::string ExeBaseName(std::string_view path) {
    // Unlike FileNamePart, only '/' separates here.
    const std::size_t slash = path.rfind('/');
    return std::string(
        WithoutExtension(slash == std::string_view::npos ? path : path.substr(slash + 1)));
}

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
            // Backtracking lets the last star absorb one more character. For "photo.JPG" against
            // "*.jpg", the '.' fails at n = 0 to 4, then matches at n = 5, and "JPG" matches "jpg"
            // case-blind.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so "photo" matches "photo*".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

bool FileExists(const std::string& path) {
    return KindOf(path) == FileStatus::Kind::File;
}

bool FolderExists(const std::string& path) {
    return KindOf(path) == FileStatus::Kind::Folder;
}

void FindFiles(std::string folder, std::string_view mask, TextList& target, bool withExtension) {
    // Cleared first, so a folder that cannot be listed leaves target empty.
    target.clear();
    // Special files (pipes, devices) are not listed: opening one could block.
    for (const std::string& name : ListFolder(WithTrailingSeparator(std::move(folder))).files)
        if (MatchesMask(name, mask))
            target.emplace_back(withExtension ? name : std::string(WithoutExtension(name)));
}

std::string ExePathFromArgv0(std::string_view argv0) {
    namespace fs = std::filesystem;
    std::string given(argv0);
    if (given.empty()) return given;
    if (given.find('/') == std::string::npos) {
        // Started by name: the shell found it on PATH, so look there the same way.
        const char* pathVar = std::getenv("PATH");
        // An empty PATH entry stands for the current folder. When no entry holds an executable
        // file, the bare name is made absolute against the current folder.
        std::string_view dirs = pathVar ? pathVar : "";
        while (true) {
            const std::size_t colon = dirs.find(':');
            const std::string_view dir = dirs.substr(0, colon);
            const std::string candidate =
                (std::filesystem::path(dir.empty() ? std::string_view(".") : dir) / given).string();
            if (FileExists(candidate) && InstalledFileSystem().IsExecutable(candidate)) {
                given = candidate;
                break;
            }
            if (colon == std::string_view::npos) break;
            dirs.remove_prefix(colon + 1);
        }
    }
    return AbsolutePath(given);
}

std::string AbsolutePath(std::string_view path) {
    namespace fs = std::filesystem;
    if (path.empty()) return {};
    std::error_code ec;
    const fs::path given(path);
    // If the current folder cannot be read, current_path yields an empty path, and the relative
    // path comes back only normalized.
    return (given.is_absolute() ? given : fs::current_path(ec) / given).lexically_normal().string();
}

void SetExePath(std::string path) {
    ExePathStore() = std::move(path);
}

const std::string& ExePath() {
    return ExePathStore();
}

std::string FolderOf(std::string_view path) {
    const std::size_t cut = path.rfind('/');
    // A path with no slash lies in the current folder: "a.jpg" gives "./", while "pics/a.jpg"
    // gives "pics/".
    if (cut == std::string_view::npos) return "./";
    return std::string(path.substr(0, cut + 1));
}

std::string ExeFolder() {
    return FolderOf(ExePath());
}

} // namespace orvel
