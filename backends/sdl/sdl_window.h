#pragma once
// A window of the saver on the video library, with Xlib where the library has
// no call (a child of another program's window, following a host's size, the
// monitors). Input and window events reach it as messages through SdlDisplay.
// Main thread only.

#include <SDL.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/native_window.h"

// Xlib stays out of this header: its macros (None, Bool ...) clash with the
// saver's own names.
struct _XDisplay;

namespace orvel {

class SdlWindow final : public NativeWindow {
  public:
    // The windows DisplayServer's makers describe.
    static std::unique_ptr<SdlWindow> CreateFullScreen(const std::string& caption,
                                                       std::size_t monitor);
    static std::unique_ptr<SdlWindow> CreateChild(HWND parent);
    static std::unique_ptr<SdlWindow> CreatePlain(const std::string& caption, const TRect& bounds);
    static std::unique_ptr<SdlWindow> Adopt(HWND window);
    // The monitors that show the desktop, in desktop coordinates, the primary
    // one first, then from left to right. A desktop whose monitors are not
    // known is one monitor of the whole screen.
    static std::vector<TRect> Monitors();
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    TSize ClientSize() const override;
    void Show() override;
    void Hide() override;
    bool Visible() const override;
    bool OwnsInput() const override { return FOwnsInput; }
    void Present(const Bitmap& frame, std::span<const TRect> rects) override;
    bool HostAlive() const override;
    bool FollowHostSize() override;
    std::vector<TRect> CurrentMonitors() const override;
    std::optional<std::size_t> MonitorIndex() const override;
    HWND Handle() const override;

    using XWindowId = unsigned long; // an X11 Window

    std::uint32_t SdlId() const { return SDL_GetWindowID(FWindow); }
    SDL_Window* Sdl() const { return FWindow; }
    // The window whose size this one follows (the parent of a child, an
    // adopted window itself), or 0.
    XWindowId Host() const { return FHost; }

  private:
    SdlWindow(SDL_Window* window, _XDisplay* ownConnection, XWindowId host, bool ownsInput);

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
