#pragma once
// Listing a saver of the user's own where desktops look for savers:
//
//   --register PATH.scr [--name TEXT]   a MATE screen-saver theme for it and an
//                                       entry in ~/.xscreensaver's programs list
//   --unregister PATH.scr               both taken back
//
// The theme is a desktop entry in $XDG_DATA_HOME/applications/screensavers/
// (else ~/.local/share/...); its Exec line starts the saver through the
// launcher MATE accepts, which hands the saver MATE's window. The programs
// list is edited in place: every other line of the file keeps its bytes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

// Where MATE's screen saver runs a theme from; the package installs it there.
inline constexpr const char* kThemeLauncher = "/usr/libexec/xscreensaver/orvelsaver-theme";

// "--register" or "--unregister" as the first argument.
bool AsksToRegister(const std::vector<std::string>& args);

// Carries out --register / --unregister; reports on standard output and
// standard error and returns the exit status.
int RunRegistration(const std::vector<std::string>& args);

// The theme's file name for the saver at the absolute `scrPath`: its name
// made of the link's name and a hash of the path, so two savers of one name in
// different folders keep two themes. MATE knows it as "screensavers-" + the
// name without ".desktop".
std::string ThemeFileName(const std::string& scrPath);

// The desktop entry of the theme; `launcher` is the program its Exec names.
std::string ThemeEntry(const std::string& scrPath, const std::string& name,
                       const std::string& launcher);

// The shell command of the programs list for the saver at `scrPath`.
std::string XScreenSaverCommand(const std::string& scrPath);

// The settings file's text with the saver listed as `name` (in its old place
// when it was listed already, else at the end of the list); nothing when the
// text holds no programs list.
std::optional<std::string> WithProgram(std::string_view file, const std::string& scrPath,
                                       const std::string& name);

// The settings file's text without the saver's entries; the "selected:"
// number follows the saver it chose when an entry before it goes. Nothing
// when the saver is not listed.
std::optional<std::string> WithoutProgram(std::string_view file, const std::string& scrPath);

} // namespace orvel
