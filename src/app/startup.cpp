/*
 * Reads the command line into the process-wide run state, loads the settings, then hands control
 * to the one seam the run mode names, skipping a seam left unset. RunSaver calls ParseCommandLine
 * first, so the globals are set before any seam runs. It gives the recorded foreground window back
 * only after the show's seam has returned.
 */
#include "app/startup.h"

#include "settings/saver_setting.h"

namespace orvel {

TRunMode RunMode = TRunMode::Settings;
HWND ParentWindow = 0;
HWND PreviousForegroundWindow = 0;

void ParseCommandLine(const std::vector<std::string>& args, const TRunModeSeams& seams) {
    const TCommandLine line = ReadCommandLine(args);
    RunMode = line.RunMode;
    ParentWindow = line.ParentWindow;
    if (line.RecordForeground && seams.GetForegroundWindow)
        PreviousForegroundWindow = seams.GetForegroundWindow();
}

int RunSaver(const std::vector<std::string>& args, const TRunModeSeams& seams) {
    ParseCommandLine(args, seams);
    if (seams.LoadSaverData)
        seams.LoadSaverData();
    else
        LoadSaverData();

    // The password change with an owner window returns before the dispatch below, so no main
    // window runs and no foreground window is given back.
    if (RunMode == TRunMode::Password && ParentWindow != 0) {
        // The password change has its own dialog; its result changes nothing here.
        if (seams.ChangeSaverPassword) seams.ChangeSaverPassword(ParentWindow);
        return 0;
    }

    const auto run = [](const std::function<void()>& mode) {
        if (mode) mode();
    };
    switch (RunMode) {
    case TRunMode::Settings:
    case TRunMode::SettingsC:
        run(seams.RunSettingsDialog);
        break;
    case TRunMode::Show:
        run(seams.RunShow);
        break;
    case TRunMode::Preview:
        run(seams.RunPreview);
        break;
    default: // password mode without a window: no main window, the loop ends at once
        break;
    }

    if (RunMode == TRunMode::Show && PreviousForegroundWindow != 0 && seams.SetForegroundWindow)
        seams.SetForegroundWindow(PreviousForegroundWindow);
    return 0;
}

} // namespace orvel
