#pragma once
// A message timer in the manner of the saver's component library.
//
// Ticks arrive on the main thread through the loop (as WM_TIMER, which the
// message hooks see first). An interval of 0 never fires. Disabling stops the
// timer; enabling it, or changing the interval while enabled, re-arms it for a
// full interval from now. A tick that comes late fires once, and the next one
// is a full interval after it. Main thread only.

#include <cstdint>
#include <functional>

#include "ui/event_loop.h"

namespace orvel {

class TTimer {
  public:
    explicit TTimer(EventLoop& loop = EventLoop::Main());
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    std::uint32_t Interval() const { return interval_; }
    void SetInterval(std::uint32_t ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // Called at every tick; no handler, no tick.
    std::function<void()> OnTimer;

    // The timer's identity in WM_TIMER's wParam.
    WPARAM Id() const { return id_; }

  private:
    friend class EventLoop;
    bool Armed() const { return enabled_ && interval_ > 0 && OnTimer != nullptr; }
    void Rearm();

    EventLoop& loop_;
    std::uint32_t interval_ = 1000;
    bool enabled_ = true;
    std::uint32_t due_ = 0;
    WPARAM id_;
};

} // namespace orvel
