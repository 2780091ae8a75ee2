// The decoding helper's confinement: what it may still do, and that a call
// outside its allow-list fails or ends it. The sanitizers' builds confine
// more loosely, so the refusals are checked in the normal build.

#include "os/helper_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvel {
namespace {

// Runs `attempt` in a confined child; its wait status.
int confinedStatus(const std::function<int()>& attempt) {
    const pid_t child = fork();
    if (child == 0) {
        if (!ConfineHelper({std::size_t(4) << 30, 60})) _exit(90);
        _exit(attempt());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

bool exitedWith(int status, int code) {
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

bool killedBySystemCallFilter(int status) {
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS;
}

TEST(HelperConfinement, ComputesButCannotReachOut) {
#if defined(ORVEL_SANITIZED)
    GTEST_SKIP() << "sanitizer builds confine the helper loosely";
#endif
    // Allowed: threads, memory, shared memory.
    EXPECT_TRUE(exitedWith(confinedStatus([] {
                               int sum = 0;
                               std::thread worker([&sum] { sum = 42; });
                               worker.join();
                               std::vector<std::uint8_t> pixels(1 << 20, 7);
                               const std::span<const std::uint8_t> parts[] = {pixels};
                               const OwnedDescriptor shared = MakeSealedMemoryFile(parts);
                               return sum == 42 && IsSealedMemoryFile(shared.get(), 1 << 20) ? 0
                                                                                             : 3;
                           }),
                           0));
    // A path cannot be opened: the call fails, the helper lives on.
    EXPECT_TRUE(exitedWith(confinedStatus([] {
                               const int fd = ::open("/etc/hostname", O_RDONLY);
                               return fd < 0 && errno == EACCES ? 0 : 1;
                           }),
                           0));
    // Reaching out ends it.
    const std::function<int()> forbidden[] = {
        [] { return ::socket(AF_INET, SOCK_STREAM, 0) >= 0 ? 0 : 1; },
        [] { return ::fork() >= 0 ? 0 : 1; },
        [] {
            char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
            return ::execv("/bin/true", argv);
        },
        [] { return ::kill(::getppid(), 0); },
    };
    for (const auto& attempt : forbidden)
        EXPECT_TRUE(killedBySystemCallFilter(confinedStatus(attempt)));
}

} // namespace
} // namespace orvel
