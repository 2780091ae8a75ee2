#pragma once
// The desktop without a display: it remembers what the saver asked of it, and
// the foreground and lent window are whatever a test sets. The null platform's
// desktop, and the headless back end's.

#include <vector>

#include "platform/desktop.h"

namespace orvel {

class HeadlessDesktop final : public Desktop {
  public:
    HWND GetForegroundWindow() override { return Foreground; }
    void SetForegroundWindow(HWND window) override { Foreground = window; }
    void SetScreenSaverRunning(bool running) override { SaverRunning = running; }
    HWND LentScreenSaverWindow() override { return Lent; }
    std::vector<TRect> Screens() override { return Monitors; }
    void ShowPointer(bool visible) override { PointerVisible = visible; }

    HWND Foreground = 0;
    HWND Lent = 0;
    bool SaverRunning = false;
    bool PointerVisible = true;
    std::vector<TRect> Monitors{{0, 0, 640, 480}};
};

} // namespace orvel
