// The saver's entry point: the operating system starts it with the command
// line of one run mode.

#include "app/fullscreen_form.h"
#include "app/hidden_commands.h"
#include "app/idle_mode.h"
#include "app/password.h"
#include "app/preview_form.h"
#include "app/saver_registration.h"
#include "app/startup.h"
#include "dialog/distribute_config_form.h"
#include "imaging/picture_helpers.h"
#include "os/library_output.h"
#include "os/paths.h"
#include "platform/desktop.h"
#include "platform/platform.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace orvel;
    // The folder and name the saver was started by (a link named after a
    // settings file included) decide which settings it reads.
    SetExePath(ExePathFromArgv0(argc > 0 ? argv[0] : ""));
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (AsksForHelp(args)) {
        std::fputs(kUsageText, stdout);
        return 0;
    }
    if (AsksToRegister(args)) return RunRegistration(args);
    if (AsksAboutHiddenPictures(args)) return RunHiddenPictures(args);
    if (AsksForIdleMode(args)) return RunIdleMode(args);

    // The back end answers the desktop's questions from the start, before any window.
    ChoosePlatform();

    // Pictures are decoded in confined helpers, started as the show needs them.
    const std::string helperProgram = PictureHelperProgram();
    PictureHelpers helpers(helperProgram);
    if (FileExists(helperProgram))
        InstallPictureHelpers(&helpers);
    else
        WriteLogLine("no decoding helper at " + helperProgram +
                     "; pictures are decoded in the saver's own process");

    TRunModeSeams seams;
    // Each mode's main window plugs in here, one line per seam.
    seams.RunSettingsDialog = [] { RunConfigDialog(); };
    seams.RunShow = [] { RunFullscreenForm(); };
    seams.RunPreview = [] { RunPreviewForm(ParentWindow); };
    seams.ChangeSaverPassword = [](HWND owner) { return ChangeSaverPassword(owner) != -1; };
    seams.GetForegroundWindow = [] { return GetForegroundWindow(); };
    seams.SetForegroundWindow = [](HWND window) { SetForegroundWindow(window); };

    const int status = RunSaver(args, seams);
    InstallPictureHelpers(nullptr);
    return status;
}
