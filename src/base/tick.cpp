#include "base/tick.h"

#include <chrono>

namespace orvel {

// Truncates the steady clock's millisecond count to its low 32 bits.
std::uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace orvel
