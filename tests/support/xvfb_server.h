#pragma once
// A private headless X server for one test program. Xvfb picks a free display
// number itself and reports it through a pipe, so test programs running side by
// side never collide.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace orvel::test {

class XvfbServer {
  public:
    explicit XvfbServer(int width = 1024, int height = 768) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<const char*> argv = {"Xvfb",     "-displayfd",   fd.c_str(),  "-screen",
                                         "0",        screen.c_str(), "-nolisten", "tcp",
                                         "-noreset", nullptr};
        pid_t pid = -1;
        const int failed =
            posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv.data()), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (failed == 0) {
            FPid = pid;
            const std::string number = ReadDisplayNumber(fds[0]);
            if (!number.empty()) FDisplay = ":" + number;
        }
        close(fds[0]);
    }
    ~XvfbServer() {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return FPid > 0 && !FDisplay.empty(); }
    const std::string& Display() const { return FDisplay; } // ":N"

  private:
    // The server writes its display number once it accepts connections; the
    // deadline only bounds a server that never starts.
    static std::string ReadDisplayNumber(int fd) {
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char c;
            if (read(fd, &c, 1) != 1) break;
            if (c == '\n') return number;
            number += c;
        }
        return {};
    }

    pid_t FPid = -1;
    std::string FDisplay;
};

} // namespace orvel::test
