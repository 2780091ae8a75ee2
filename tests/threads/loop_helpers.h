#pragma once
// Waiting on the real main loop for an event, with a generous failsafe so a
// broken build fails instead of hanging; the wait itself is event-driven.

#include <gtest/gtest.h>

#include <functional>

#include "base/tick.h"
#include "ui/event_loop.h"

namespace orvel::testing {

inline void RunUntil(const std::function<bool()>& done, std::uint32_t failsafeMs = 20000) {
    EventLoop& loop = EventLoop::Main();
    const std::uint32_t start = TickCount();
    for (;;) {
        loop.ProcessMessages();
        if (done()) return;
        if (TickDiff(TickCount(), start) > failsafeMs) {
            ADD_FAILURE() << "event did not arrive";
            return;
        }
        loop.WaitForMessages(100);
    }
}

// Runs what is queued now (such as the release of an ended worker).
inline void Drain() {
    EventLoop::Main().ProcessMessages();
}

} // namespace orvel::testing
