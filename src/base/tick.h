#pragma once
// The millisecond tick count the saver paces its frames and timers by.

#include <cstdint>

namespace orvel {

// Monotonic milliseconds since an arbitrary start; wraps around after about
// 49.7 days, so intervals are always taken as unsigned differences.
std::uint32_t TickCount();

// Milliseconds from `from` to `to`, correct across a wrap of the counter.
constexpr std::uint32_t TickDiff(std::uint32_t to, std::uint32_t from) {
    return to - from;
}

} // namespace orvel
