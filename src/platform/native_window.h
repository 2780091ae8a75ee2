#pragma once
// One on-screen window of the saver: the full-screen show, the preview inside
// a window it was given, the plain preview window, or a window another program
// handed over to draw into. It shows frames of a 24-bit back buffer; input and
// window events reach it as messages through its DisplayServer. The display
// server makes the windows. Main thread only.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "gfx/bitmap.h"
#include "platform/desktop.h"
#include "ui/event_loop.h"

namespace orvel {

class NativeWindow {
  public:
    virtual ~NativeWindow() = default;

    // Receives this window's input and window messages (after the loop's hooks).
    MessageHandler OnMessage;

    virtual TSize ClientSize() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    // Input of an adopted window belongs to its owner and is not translated.
    virtual bool OwnsInput() const = 0;

    // Copies `rects` of `frame` (a back buffer of the client size) to the screen
    // and returns once the display server has them. Parts outside either are cut.
    virtual void Present(const Bitmap& frame, std::span<const TRect> rects) = 0;

    // False once the window given at creation (parent or adopted window) has
    // been destroyed; always true for windows of the saver's own.
    virtual bool HostAlive() const = 0;

    // Takes the size the window should have now: a child its parent's, an
    // adopted window its own as its owner left it, a full-screen window its
    // monitor's when that monitor changes. A monitor's change is told by
    // WM_DISPLAYCHANGE, and so is a host's where DisplayServer::HostChangesTold.
    // A change arrives as WM_SIZE; true when there was one.
    virtual bool FollowHostSize() = 0;

    // Desktop::Screens() as the display has them now, asked over this
    // window's connection (cheaper than the desktop's, which opens its own).
    virtual std::vector<TRect> CurrentMonitors() const = 0;
    // The place in Desktop::Screens() of the monitor under the window's
    // centre, or nothing when it is on none (or gone).
    virtual std::optional<std::size_t> MonitorIndex() const = 0;

    virtual HWND Handle() const = 0;
};

} // namespace orvel
