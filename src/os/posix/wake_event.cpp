// A wake-up descriptor and the wait on several, on a POSIX system (Linux's
// eventfd).
#include "os/wake_event.h"

#include <cstdint>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orvel {

// The counter starts at 0; non-blocking, so Clear with nothing set returns at once. A failed
// eventfd leaves -1 and Ok() false.
WakeEvent::WakeEvent() : FDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent() {
    if (Ok()) close(FDescriptor);
}

void WakeEvent::Set() {
    const std::uint64_t one = 1;
    (void)!write(FDescriptor, &one, sizeof one);
}

// One read returns the whole count and resets it to 0, so any number of Sets need a single Clear.
void WakeEvent::Clear() {
    std::uint64_t count;
    (void)!read(FDescriptor, &count, sizeof count);
}

void WaitReadable(std::initializer_list<int> descriptors, int timeoutMs) {
    WaitReadable(std::span<const int>(descriptors.begin(), descriptors.size()), timeoutMs);
}

void WaitReadable(std::span<const int> descriptors, int timeoutMs) {
    std::vector<pollfd> waits;
    waits.reserve(descriptors.size());
    for (const int fd : descriptors)
        waits.push_back({fd, POLLIN, 0}); // poll passes over fd -1
    poll(waits.data(), waits.size(), timeoutMs);
}

bool Readable(int descriptor) {
    pollfd wait{descriptor, POLLIN, 0};
    // The check on the descriptor comes first, so -1 is never polled; a hang-up or error also sets
    // revents.
    return descriptor >= 0 && poll(&wait, 1, 0) > 0 && wait.revents != 0;
}

} // namespace orvel
