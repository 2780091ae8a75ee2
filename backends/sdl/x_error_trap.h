#pragma once
// Catches the X protocol errors of one stretch of calls (a window that has
// gone away) instead of letting Xlib end the process. Main thread only.

#include <X11/Xlib.h>

namespace orvel {

class XErrorTrap {
  public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap(); // syncs, then puts the previous handler back
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server to answer the calls so far; true when none failed.
    bool Sync();

  private:
    Display* FDisplay;
    int (*FPrevious)(Display*, XErrorEvent*);
};

} // namespace orvel
