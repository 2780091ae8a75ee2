// SIGTERM and SIGINT on a POSIX system: a handler writing to a pipe.
#include "os/termination_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace orvel {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// The pipe lives as long as the process: a handler still running on another
// thread when its catcher ends never writes to a descriptor closed, or reused
// for something else, under it.
int gPipe[2] = {-1, -1};
// The write end while a catcher is up, else -1; all the handler touches.
std::atomic<int> gWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "a handler may only use lock-free atomics");

// What each signal did before, and whether it is caught now.
struct sigaction gBefore[std::size(kSignals)];
bool gCaught[std::size(kSignals)];

void NoteRequest(int) {
    const int saved = errno;
    const int fd = gWriteEnd.load();
    const char request = 1;
    // A full pipe holds requests enough already.
    if (fd >= 0) (void)!write(fd, &request, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals() {
    if (gWriteEnd.load() >= 0) return; // another catches
    if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    FCatching = true;
    Take(); // what came for an earlier catcher was its own
    gWriteEnd.store(gPipe[1]);
    struct sigaction action {};
    action.sa_handler = NoteRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // other threads' calls go on undisturbed
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        gCaught[i] = sigaction(kSignals[i], nullptr, &gBefore[i]) == 0 &&
                     gBefore[i].sa_handler != SIG_IGN &&
                     sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals() {
    if (!FCatching) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (gCaught[i]) sigaction(kSignals[i], &gBefore[i], nullptr);
    gWriteEnd.store(-1);
}

int TerminationSignals::Descriptor() const {
    return FCatching ? gPipe[0] : -1;
}

bool TerminationSignals::Take() {
    if (!FCatching) return false;
    bool any = false;
    char requests[16];
    while (read(gPipe[0], requests, sizeof requests) > 0)
        any = true;
    return any;
}

} // namespace orvel
