#pragma once
// The video back end as the main loop's wake source: the loop sleeps on the
// display connection and a wake-up descriptor, and every event for one of the
// saver's windows is translated into a message and queued for that window, so
// the loop's hooks see it before the window does.
//
// The video library's own wait is not used: it wakes itself with a message to
// a window, which never arrives when the window belongs to another program
// (a lent window, or the preview's child made on a connection of our own).
//
// Threads: Wake from any thread; everything else on the main thread.
// Lifetime: open it before creating windows, close it after destroying them.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/event_loop.h"
#include "platform/sdl/native_window.h"

namespace orvel {

class SdlDisplay final : public WakeSource {
  public:
    // Starts video and becomes `loop`'s wake source; null when there is no
    // display to open.
    static std::unique_ptr<SdlDisplay> Open(EventLoop& loop);
    ~SdlDisplay() override; // gives the loop its own wait back and stops video
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // Messages for `window` go to its OnMessage from now on. The first window
    // attached is the main window: a quit request (SIGTERM, SIGINT) closes it.
    void Attach(NativeWindow* window);
    void Detach(NativeWindow* window);

    void Wait(int timeoutMs) override;
    void Wake() override;

  private:
    SdlDisplay(EventLoop& loop, int wakeFd);
    // Routes every event the video library has now; true when there was one.
    bool Drain();
    void Route(const SDL_Event& event);
    NativeWindow* WindowFor(std::uint32_t sdlId) const;

    // Where the pointer was last seen on the screen, so that a window appearing
    // under a resting pointer does not count as a move of it.
    bool IsMove(const SDL_Event& event);

    EventLoop& FLoop;
    int FWakeFd;                             // an eventfd: readable after Wake
    struct _XDisplay* FConnection = nullptr; // the video library's, once a window is attached
    int FPointerX = 0, FPointerY = 0;
    std::vector<NativeWindow*> FWindows;
};

} // namespace orvel
