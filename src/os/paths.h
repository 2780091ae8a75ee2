#pragma once
// Path and folder-listing helpers. Paths written on Windows use "\", paths on
// this system "/": both count as separators wherever a folder or a file-name
// part is looked for, and a path built here gets "/".

#include <string>
#include <string_view>
#include <vector>

namespace orvel {

using TextList = std::vector<std::string>;

constexpr char kPathSeparator = '/';

constexpr bool IsPathSeparator(char c) {
    return c == '\\' || c == '/';
}

// True when the text ends with "\" or "/" (the mark of a folder entry).
bool EndsWithSeparator(std::string_view path);

// The folder text with a "/" appended when it ends with neither separator.
std::string WithTrailingSeparator(std::string folder);

// Everything after the last "\", "/" or ":".
std::string_view FileNamePart(std::string_view path);

// The file-name part without its extension (the text from the last dot of
// that part on); a name without a dot is returned whole.
std::string FileBaseName(std::string_view path);

// `name` cut before its last dot; a name without a dot stays whole.
std::string_view WithoutExtension(std::string_view name);

// Wildcard match: "*" any run of characters, "?" one character, ASCII letter
// case ignored.
bool MatchesMask(std::string_view name, std::string_view mask);

// True for an existing regular file (symbolic links followed); a folder is not a file.
bool FileExists(const std::string& path);
// True for an existing folder (symbolic links followed).
bool FolderExists(const std::string& path);

// Empties `target`, then appends the name of every regular file of `folder`
// that matches `mask`, in the order the folder listing gives them. Folders,
// "." and ".." never count; with `withExtension` false each name is cut before
// its last dot. An unreadable folder gives an empty list.
void FindFiles(std::string folder, std::string_view mask, TextList& target, bool withExtension);

// --- The running executable --------------------------------------------------

// The full path of the executable as it was started. A name without a slash
// is looked up on PATH; a relative path is made absolute against the current
// folder without resolving symbolic links, so a link named after a settings
// file keeps its own name and folder.
std::string ExePathFromArgv0(std::string_view argv0);

// `path` made absolute against the current folder, its "." and ".." parts
// resolved as text (symbolic links kept). Empty stays empty.
std::string AbsolutePath(std::string_view path);

// The process-wide executable path: set once by the entry point (or by a tool
// that loads as if the executable were elsewhere), read by ExeFolder().
void SetExePath(std::string path);
const std::string& ExePath();

// The name of this system's path after its last "/", without its extension:
// the settings name of an executable. Unlike FileBaseName, "\\" and ":" are
// ordinary characters of a file name here ("Summer: 2024.scr").
std::string ExeBaseName(std::string_view path);

// The file the running program really is, its links resolved; empty when the
// system does not say. Defined by the operating system's folder.
std::string ResolvedExePath();
// The decoding helper program: beside the running executable (a build
// folder), else in the installation's helper folder.
std::string PictureHelperProgram();

// Folder of ExePath(), ending with "/".
std::string ExeFolder();

// The folder part of a path of this system, ending with "/" ("./" for a bare name).
std::string FolderOf(std::string_view path);

} // namespace orvel
