#pragma once
// Start-up and run modes: parse the command line, load the settings, then run
// exactly one main window for the mode (or the password change) and end.
//
// The windows of the modes come from elsewhere and plug in here as seams, so
// the dispatch never changes when one arrives. A seam that is not set does
// nothing (and a missing GetForegroundWindow gives 0).

#include "app/command_line.h"

#include <functional>
#include <string>
#include <vector>

namespace orvel {

// Process-wide start-up state, written only while starting.
extern TRunMode RunMode;
extern HWND ParentWindow;
extern HWND PreviousForegroundWindow;

struct TRunModeSeams {
    // Each "Run" seam initialises the application object, creates the mode's
    // main window and runs the message loop until that window closes.
    std::function<void()> RunSettingsDialog; // RunMode 1 and 2
    std::function<void()> RunShow;           // RunMode 3
    std::function<void()> RunPreview;        // RunMode 4, inside ParentWindow
    // RunMode 5 with a window: the system's password change, owned by that window.
    std::function<bool(HWND owner)> ChangeSaverPassword;
    // The desktop's foreground window, recorded before the show and given back after it.
    std::function<HWND()> GetForegroundWindow;
    std::function<void(HWND)> SetForegroundWindow;
    // Loads the settings; the default is the process's LoadSaverData.
    std::function<void()> LoadSaverData;
};

// Sets RunMode, ParentWindow and, in show mode, PreviousForegroundWindow.
void ParseCommandLine(const std::vector<std::string>& args, const TRunModeSeams& seams);

// The program entry after the executable path is known: parse, load, then the
// mode's main window or the password change, then the foreground window back
// after a show. Returns the process exit code, 0 in every mode.
int RunSaver(const std::vector<std::string>& args, const TRunModeSeams& seams);

} // namespace orvel
