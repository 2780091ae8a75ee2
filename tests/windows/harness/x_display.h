#pragma once
// A display server of the test's own (Xvfb on a number it picks itself, so
// tests run side by side) and what the tests look at on it: windows by name
// or parent, pixels of windows, and input sent with xdotool.

#include <X11/Xlib.h>

#include "monitors_server.h"
#include "support/xvfb_server.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvel::test {

class XDisplay {
  public:
    XDisplay(int width, int height);
    // Screens of these sizes joined with Xinerama: heads that RandR reports
    // as a single monitor.
    explicit XDisplay(const std::vector<std::pair<int, int>>& xineramaHeads);
    // A screen of several monitors side by side; `folder` holds the server's socket.
    XDisplay(const std::vector<MonitorSize>& monitors, const std::filesystem::path& folder);
    ~XDisplay(); // closes the connection, ends the server
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool Ok() const { return FConnection != nullptr; }
    const std::string& Name() const { return FName; } // ":N"
    ::Display* Connection() const { return FConnection; }
    Window Root() const { return DefaultRootWindow(FConnection); }

    // A mapped top-level window with this WM_NAME, or 0.
    Window FindWindow(const std::string& name) const;
    // Every mapped top-level window with this WM_NAME.
    std::vector<Window> FindWindows(const std::string& name) const;
    std::vector<Window> Children(Window parent) const;
    // Mapped top-level windows of other clients (the saver's).
    std::vector<Window> MappedTopLevels() const;
    // 0xRRGGBB of a pixel of `window`, or 0xFF000000 when it cannot be read.
    std::uint32_t Pixel(Window window, int x, int y) const;
    // True when the pointer shows any opaque pixel (a hidden pointer is a
    // fully transparent one).
    bool PointerVisible() const;
    // Window geometry relative to its parent: {x, y, width, height}, or all -1.
    std::vector<int> Geometry(Window window) const;

    // A plain window of the test, mapped, with a black background.
    Window CreateWindow(Window parent, int x, int y, int width, int height);

    // Runs xdotool with `args` on this display; true on exit 0.
    bool XDoTool(const std::vector<std::string>& args) const;
    // Lays out the monitors anew (a display of several monitors only).
    bool SetMonitors(const std::vector<MonitorSize>& monitors) const {
        return FMonitors && FMonitors->LayOut(monitors);
    }
    // Runs a client of this display (program first); true on exit 0.
    bool Run(const std::vector<std::string>& command) const;

  private:
    void Connect(const std::string& name);

    std::unique_ptr<XvfbServer> FServer;
    std::unique_ptr<MonitorsServer> FMonitors;
    std::string FName;
    ::Display* FConnection = nullptr;
};

// Polls `condition` every 20 ms until it holds or `timeoutMs` passed; the
// timeout only bounds a failing test.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

} // namespace orvel::test
