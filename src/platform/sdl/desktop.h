#pragma once
// What the saver asks of the desktop beyond its own windows: which window has
// the foreground, and whether a screen saver is running.

#include <cstdint>

namespace orvel {

// A native window id as the command line gives it (an X11 window id fits in 32 bits).
using HWND = std::uint32_t;

// The window that has the foreground now, or 0 when none is known or there is
// no display.
HWND GetForegroundWindow();

// Asks for `window` to have the foreground again. The window manager may
// refuse; a window that no longer exists is ignored.
void SetForegroundWindow(HWND window);

// Tells the desktop that a screen saver is running (so it starts no other one
// and does not blank the screen) or that none is running any more.
void SetScreenSaverRunning(bool running);

// The window a screen-saver daemon lends the show to draw into, named by the
// environment variable XSCREENSAVER_WINDOW in decimal or as 0x hex; 0 when
// it names none.
HWND LentScreenSaverWindow();

} // namespace orvel
