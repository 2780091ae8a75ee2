/*
 * Registers the timer with its loop for its lifetime and sets its due time to now plus the
 * interval on each re-arm.
 */
#include "ui/timer.h"

namespace orvel {

TTimer::TTimer(EventLoop& loop) : loop_(loop), id_(loop.AddTimer(this)) {
    Rearm();
}

TTimer::~TTimer() {
    loop_.RemoveTimer(this);
}

void TTimer::Rearm() {
    // Unsigned addition wraps modulo 2^32, so due_ wraps along with the clock.
    due_ = loop_.Now() + interval_;
}

void TTimer::SetInterval(std::uint32_t ms) {
    if (ms == interval_) return;
    interval_ = ms;
    if (enabled_) Rearm();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_) Rearm();
}

} // namespace orvel
