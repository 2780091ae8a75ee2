// A wake-up descriptor and the wait on several, on a POSIX system (Linux's
// eventfd).
#include "os/wake_event.h"

#include <cassert>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orvel {

WakeEvent::WakeEvent() : FDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent() {
    if (Ok()) close(FDescriptor);
}

void WakeEvent::Set() {
    const std::uint64_t one = 1;
    (void)!write(FDescriptor, &one, sizeof one);
}

void WakeEvent::Clear() {
    std::uint64_t count;
    (void)!read(FDescriptor, &count, sizeof count);
}

void WaitReadable(std::initializer_list<int> descriptors, int timeoutMs) {
    constexpr std::size_t kMost = 8;
    assert(descriptors.size() <= kMost);
    pollfd waits[kMost];
    nfds_t count = 0;
    for (const int fd : descriptors)
        if (count < kMost) waits[count++] = {fd, POLLIN, 0}; // poll passes over fd -1
    poll(waits, count, timeoutMs);
}

} // namespace orvel
