#pragma once
// What the saver asks of the desktop beyond its own windows: which window has
// the foreground, whether a screen saver is running, the screens, and the
// pointer's visibility. The back end answers through its Desktop; the free
// functions ask the installed platform's.

#include <cstdint>
#include <vector>

#include "gfx/rect.h"

namespace orvel {

// A native window id as the command line gives it (an X11 window id fits in 32 bits).
using HWND = std::uint32_t;

// Threads: main thread, except where a member says otherwise.
class Desktop {
  public:
    virtual ~Desktop() = default;
    // The window that has the foreground now, or 0 when none is known or there
    // is no display. Works before any window of the saver is open.
    virtual HWND GetForegroundWindow() = 0;
    // Asks for `window` to have the foreground again. The window manager may
    // refuse; a window that no longer exists is ignored.
    virtual void SetForegroundWindow(HWND window) = 0;
    // Tells the desktop that a screen saver is running (so it starts no other
    // one and does not blank the screen) or that none is running any more.
    virtual void SetScreenSaverRunning(bool running) = 0;
    // The window a screen-saver daemon lends the show to draw into; 0 for none.
    virtual HWND LentScreenSaverWindow() = 0;
    // The monitors that show the desktop, in desktop coordinates, the primary
    // one first, then from left to right. Asked afresh each time: monitors
    // come and go. A desktop whose monitors are not known is one monitor.
    virtual std::vector<TRect> Screens() = 0;
    // Shows or hides the pointer over the saver's windows.
    virtual void ShowPointer(bool visible) = 0;
};

// The installed platform's desktop, as free calls.
HWND GetForegroundWindow();
void SetForegroundWindow(HWND window);
void SetScreenSaverRunning(bool running);
HWND LentScreenSaverWindow();

} // namespace orvel
