#pragma once
// The display as the main loop's wake source and the maker of the saver's
// windows: the loop sleeps in its Wait, and every input or window event for
// one of the attached windows becomes a message queued for that window, so
// the loop's hooks see it before the window does. A change of the desktop's
// monitors reaches every attached window as WM_DISPLAYCHANGE, in the turn of
// the loop that notices it; so does a change of the size of a window's host
// (the parent of a child, an adopted window) and its end, where the display
// tells of them (HostChangesTold).
//
// Threads: Wake from any thread; everything else on the main thread.
// Lifetime: the display outlives its windows; closing it gives the loop its
// own wait back.

#include <memory>
#include <string>

#include "platform/native_window.h"
#include "ui/event_loop.h"

namespace orvel {

class DisplayServer : public WakeSource {
  public:
    // Borderless, topmost, black, covering monitor `monitor` of
    // Desktop::Screens(); hidden until Show.
    virtual std::unique_ptr<NativeWindow> CreateFullScreen(const std::string& caption,
                                                           std::size_t monitor) = 0;
    // A child of `parent` whose client area covers all of the parent's area;
    // null when the parent does not exist.
    virtual std::unique_ptr<NativeWindow> CreateChild(HWND parent) = 0;
    // An ordinary framed, sizeable window with a caption at `bounds`.
    virtual std::unique_ptr<NativeWindow> CreatePlain(const std::string& caption,
                                                      const TRect& bounds) = 0;
    // Draws into `window`, which another program owns together with its input;
    // null when it does not exist.
    virtual std::unique_ptr<NativeWindow> Adopt(HWND window) = 0;

    // Messages for `window` (one this display made) go to its OnMessage from
    // now on. The first window attached is the main window: a quit request
    // (SIGTERM, SIGINT) closes it.
    virtual void Attach(NativeWindow* window) = 0;
    virtual void Detach(NativeWindow* window) = 0;

    // True when an attached window hears of its host's new size or end by
    // WM_DISPLAYCHANGE; otherwise its owner has to look now and then.
    virtual bool HostChangesTold() const { return false; }
};

} // namespace orvel
