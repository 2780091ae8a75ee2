#pragma once
// The desktop of an X11 session: the foreground through the window manager's
// active window (or the input focus without one), the saver-running flag and
// the pointer through the video library, the monitors through RandR.

#include "platform/desktop.h"

namespace orvel {

class SdlDesktop final : public Desktop {
  public:
    HWND GetForegroundWindow() override;
    void SetForegroundWindow(HWND window) override;
    void SetScreenSaverRunning(bool running) override;
    // Named by the environment variable XSCREENSAVER_WINDOW in decimal or as 0x hex.
    HWND LentScreenSaverWindow() override;
    std::vector<TRect> Screens() override;
    void ShowPointer(bool visible) override;
};

} // namespace orvel
