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

#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

// A native window id as the command line gives it.
using HWND = std::uint32_t;

enum RunModes : std::int32_t {
    kRunSettings = 1,
    kRunSettingsC = 2,
    kRunShow = 3,
    kRunPreview = 4,
    kRunPassword = 5,
};

struct TCommandLine {
    std::int32_t RunMode = kRunSettings;
    HWND ParentWindow = 0;
    bool RecordForeground = false; // show mode: remember the foreground window
};

// Arguments after the program name.
TCommandLine ReadCommandLine(const std::vector<std::string>& args);

// The window given by the second argument: a signed 32-bit decimal number,
// kept as its 32-bit pattern; 0 when it is not one.
HWND ReadParentWindow(const std::string& argument);

} // namespace orvel
