#pragma once
// One on-screen window of the saver: the full-screen show, the preview inside
// a window it was given, the plain preview window, or a window another program
// handed over to draw into. It shows frames of a 24-bit back buffer; input and
// window events reach it as messages through SdlDisplay. Main thread only.

#include <SDL.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/event_loop.h"
#include "platform/sdl/desktop.h"

// Xlib stays out of this header: its macros (None, Bool ...) clash with the
// saver's own names.
struct _XDisplay;

namespace orvel {

class NativeWindow {
  public:
    // Borderless, topmost, black, covering monitor `monitor` of Monitors();
    // hidden until Show.
    static std::unique_ptr<NativeWindow> CreateFullScreen(const std::string& caption,
                                                          std::size_t monitor = 0);
    // The monitors that show the desktop, in desktop coordinates, the primary
    // one first, then from left to right. A desktop whose monitors are not
    // known is one monitor of the whole screen.
    static std::vector<TRect> Monitors();
    // A child of `parent` whose client area covers all of the parent's area;
    // null when the parent does not exist.
    static std::unique_ptr<NativeWindow> CreateChild(HWND parent);
    // An ordinary framed, sizeable window with a caption at `bounds`.
    static std::unique_ptr<NativeWindow> CreatePlain(const std::string& caption,
                                                     const TRect& bounds);
    // Draws into `window`, which another program owns together with its input.
    static std::unique_ptr<NativeWindow> Adopt(HWND window);
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    // Receives this window's input and window messages (after the loop's hooks).
    MessageHandler OnMessage;

    TSize ClientSize() const;
    void Show();
    void Hide();
    bool Visible() const;
    // Input of an adopted window belongs to its owner and is not translated.
    bool OwnsInput() const { return FOwnsInput; }

    // Copies `rects` of `frame` (a back buffer of the client size) to the screen
    // and returns once the display server has them. Parts outside either are cut.
    void Present(const Bitmap& frame, std::span<const TRect> rects);

    // False once the window given at creation (parent or adopted window) has
    // been destroyed; always true for windows of the saver's own.
    bool HostAlive() const;

    // Takes the size the window should have now: a child its parent's, an
    // adopted window its own as its owner left it, a full-screen window its
    // monitor's when that monitor changes. Nothing tells the saver of these changes, so the owner
    // of the window asks now and then. A change arrives as WM_SIZE; true when there was one.
    bool FollowHostSize();

    // Monitors() as the display server has them now, asked on this window's
    // connection (cheaper than Monitors(), which opens one of its own).
    std::vector<TRect> CurrentMonitors() const;
    // The place in Monitors() of the monitor under the window's centre, or
    // nothing when it is on none (or gone).
    std::optional<std::size_t> MonitorIndex() const;

    std::uint32_t SdlId() const { return SDL_GetWindowID(FWindow); }
    SDL_Window* Sdl() const { return FWindow; }
    HWND Handle() const;

  private:
    using XWindowId = unsigned long; // an X11 Window
    NativeWindow(SDL_Window* window, _XDisplay* ownConnection, XWindowId host, bool ownsInput);

    SDL_Window* FWindow;
    _XDisplay* FConnection; // our connection for a child or adopted window, or null
    XWindowId FHost;        // the parent or adopted window, or 0
    bool FOwnsInput;
    bool FVisible = false;
    bool FCoversScreen = false; // the show's own window, sized to its monitor
    std::size_t FMonitor = 0;   // that monitor's place in Monitors()
    TRect FMonitorSeen{};       // the monitor when the window last followed it

    // The display connection the window is reached on, or null.
    _XDisplay* XConnection() const;
    // Asks the window manager, without waiting, to hold the window full-screen.
    void RequestFullScreenState();
};

} // namespace orvel
