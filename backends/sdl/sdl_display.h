#pragma once
// The video back end's display server: the loop sleeps on the display
// connection, a wake-up descriptor, a connection that hears of monitor
// changes and of the hosts' sizes, and the termination signals' descriptor;
// every event for one of the saver's windows is translated into a message and
// queued for that window, and a SIGTERM or SIGINT closes the main window.
//
// The video library's own wait is not used: it wakes itself with a message to
// a window, which never arrives when the window belongs to another program
// (a lent window, or the preview's child made on a connection of our own).

#include <cstdint>
#include <memory>
#include <vector>

#include "os/termination_signals.h"
#include "os/wake_event.h"
#include "platform/display_server.h"
#include "sdl/sdl_window.h"

namespace orvel {

class SdlDisplay final : public DisplayServer {
  public:
    // Starts video and becomes `loop`'s wake source; null when there is no
    // display to open.
    static std::unique_ptr<SdlDisplay> Open(EventLoop& loop);
    ~SdlDisplay() override; // gives the loop its own wait back and stops video
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    std::unique_ptr<NativeWindow> CreateFullScreen(const std::string& caption,
                                                   std::size_t monitor) override;
    std::unique_ptr<NativeWindow> CreateChild(HWND parent) override;
    std::unique_ptr<NativeWindow> CreatePlain(const std::string& caption,
                                              const TRect& bounds) override;
    std::unique_ptr<NativeWindow> Adopt(HWND window) override;
    void Attach(NativeWindow* window) override;
    void Detach(NativeWindow* window) override;
    bool HostChangesTold() const override { return FWatch != nullptr; }

    void Wait(int timeoutMs) override;
    void Wake() override;

  private:
    SdlDisplay(EventLoop& loop, std::unique_ptr<TerminationSignals> signals,
               std::unique_ptr<WakeEvent> wake, struct _XDisplay* watch, int randrEventBase);
    // Routes every event the video library has now; true when there was one.
    bool Drain();
    // Reads the notices that arrived on the watch: a monitor's change posts
    // WM_DISPLAYCHANGE to every attached window, a host's new size or end to
    // the windows of that host. True when there was a notice.
    bool TakeWatchNotices();
    // A SIGTERM or SIGINT taken posts WM_CLOSE to the main window; true when
    // one was taken.
    bool TakeQuitRequest();
    void Route(const SDL_Event& event);
    SdlWindow* WindowFor(std::uint32_t sdlId) const;

    // Where the pointer was last seen on the screen, so that a window appearing
    // under a resting pointer does not count as a move of it.
    bool IsMove(const SDL_Event& event);

    EventLoop& FLoop;
    // Caught from before the video library starts, which is told to leave
    // the signals alone.
    std::unique_ptr<TerminationSignals> FSignals;
    std::unique_ptr<WakeEvent> FWake;        // readable after Wake
    struct _XDisplay* FConnection = nullptr; // the video library's, once a window is attached
    // A connection of our own that hears only of monitor changes (the video
    // library's is told to ignore them) and of the attached windows' hosts
    // being resized or destroyed; null when it cannot be opened.
    struct _XDisplay* FWatch;
    int FRandrEventBase; // of the monitor notices, or -1 when none come
    int FPointerX = 0, FPointerY = 0;
    std::vector<SdlWindow*> FWindows; // all made by this display
};

} // namespace orvel
