#include "sdl/sdl_desktop.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "base/number_text.h"
#include "sdl/sdl_window.h"
#include "sdl/x_error_trap.h"

namespace orvel {
namespace {

// A short-lived connection of its own: the foreground is read before the saver
// opens any window and set again after it has closed them all.
class Connection {
  public:
    Connection() : FDisplay(XOpenDisplay(nullptr)) {}
    ~Connection() {
        if (FDisplay) XCloseDisplay(FDisplay);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* get() const { return FDisplay; }

  private:
    Display* FDisplay;
};

// The window manager's idea of the active window, when it publishes one.
bool ReadActiveWindow(Display* display, Window* active) {
    Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (property == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                 type == XA_WINDOW && format == 32 && count == 1;
    if (found) *active = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return found;
}

} // namespace

HWND SdlDesktop::GetForegroundWindow() {
    Connection connection;
    Display* display = connection.get();
    if (!display) return 0;
    Window window = None;
    if (!ReadActiveWindow(display, &window)) {
        // No window manager: the focus window is the foreground. PointerRoot (1)
        // and None are no window.
        int revert = 0;
        XGetInputFocus(display, &window, &revert);
        if (window == PointerRoot) window = None;
    }
    return static_cast<HWND>(window);
}

void SdlDesktop::SetForegroundWindow(HWND window) {
    if (window == 0) return;
    Connection connection;
    Display* display = connection.get();
    if (!display) return;
    XErrorTrap trap(display); // the window may be gone by now
    Window active = None;
    if (ReadActiveWindow(display, &active)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // a request on the user's behalf, which managers honour
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    trap.Sync();
}

void SdlDesktop::SetScreenSaverRunning(bool running) {
    // The video back end owns the desktop's saver inhibition (the X screen-saver
    // extension and the session bus); it is only reachable while video is up.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (running)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

HWND SdlDesktop::LentScreenSaverWindow() {
    const char* text = std::getenv("XSCREENSAVER_WINDOW");
    return text ? ParseWindowId(text).value_or(0) : 0;
}

std::vector<TRect> SdlDesktop::Screens() {
    return SdlWindow::Monitors();
}

void SdlDesktop::ShowPointer(bool visible) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace orvel
