#pragma once
// Sleeping on several descriptors at once, as a display's wait does: a wake-up
// any thread can give, the display's own connections, the termination
// signals' descriptor. The system's folder defines these (posix/).
//
// Threads: Set from any thread; the rest on the thread that sleeps.

#include <initializer_list>
#include <span>

namespace orvel {

// A descriptor that is readable from Set until Clear.
class WakeEvent {
  public:
    WakeEvent(); // check Ok(): the system may have no descriptor to spare
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    bool Ok() const { return FDescriptor >= 0; }
    int Descriptor() const { return FDescriptor; }
    void Set();
    void Clear();

  private:
    int FDescriptor;
};

// Sleeps until one of `descriptors` can be read or timeoutMs passed (negative:
// no limit). Negative descriptors are passed over; a signal caught meanwhile
// may end the sleep early.
void WaitReadable(std::initializer_list<int> descriptors, int timeoutMs);
void WaitReadable(std::span<const int> descriptors, int timeoutMs);

// True when `descriptor` can be read now (or has hung up), without waiting.
bool Readable(int descriptor);

} // namespace orvel
