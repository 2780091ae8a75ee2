#pragma once
// The run mode the command line asks for.
//
//   (none), /c        settings dialog      (RunMode 1, 2)
//   /s, any letter    the show             (RunMode 3)
//   /p WINDOW         preview in WINDOW    (RunMode 4)
//   /a WINDOW         password change      (RunMode 5)
//
// Only the second character of the first argument counts, upper-cased:
// "/c:1234" is "C", and "/p:1234" is "P" without a window (settings dialog).
// Characters are UTF-8 characters, not bytes: "\u2013c" is "C".
//
// A screen-saver daemon's options come first: "-window-id ID" or
// "--window-id ID" (hex after 0x, or decimal), anywhere on the line, is the
// daemon's settings panel asking for a preview inside window ID; "-root"
// alone is the daemon's show and reads as the letter rule says.

#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

// A native window id as the command line gives it.
using HWND = std::uint32_t;

// The run modes, by the numbers the command line's reading gives them.
enum class TRunMode : std::int32_t {
    Settings = 1,  // no argument
    SettingsC = 2, // /c
    Show = 3,
    Preview = 4,
    Password = 5,
};

struct TCommandLine {
    TRunMode RunMode = TRunMode::Settings;
    HWND ParentWindow = 0;
    bool RecordForeground = false; // show mode: remember the foreground window
};

// Arguments after the program name.
TCommandLine ReadCommandLine(const std::vector<std::string>& args);

// The window given by the second argument: a signed 32-bit decimal number,
// kept as its 32-bit pattern; 0 when it is not one.
HWND ReadParentWindow(const std::string& argument);

// The window of a "-window-id"/"--window-id" option, 0 when there is none.
HWND ReadWindowIdOption(const std::vector<std::string>& args);

// "--help" or "-help" as the first argument: the usage goes to standard output.
bool AsksForHelp(const std::vector<std::string>& args);

// The run modes and the daemon's options, one per line, for --help.
extern const char* const kUsageText;

} // namespace orvel
