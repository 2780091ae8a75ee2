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
#include <utility>
#include <vector>

extern char** environ;

namespace orvel::test {

// Starts the display server `args` (program first) with -displayfd added, its
// output thrown away; its process id and display name ":N" once it accepts
// connections, or -1 and an empty name.
inline pid_t StartDisplayServer(std::vector<std::string> args, std::string& display) {
    display.clear();
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin() + 1, {"-displayfd", std::to_string(fds[1])});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed != 0) pid = -1;
    if (pid > 0) {
        // The server writes its display number once it accepts connections;
        // the deadline only bounds a server that never starts.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char c;
            if (read(fds[0], &c, 1) != 1) break;
            if (c == '\n') {
                display = ":" + number;
                break;
            }
            number += c;
        }
    }
    close(fds[0]);
    return pid;
}

// Ends a server StartDisplayServer started.
inline void StopDisplayServer(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

class XvfbServer {
  public:
    explicit XvfbServer(int width = 1024, int height = 768)
        : XvfbServer(std::vector<std::pair<int, int>>{{width, height}}) {}
    // Screens of these sizes; several are joined into one with Xinerama, as
    // a server of several heads that RandR sees as one monitor.
    explicit XvfbServer(const std::vector<std::pair<int, int>>& screens) {
        std::vector<std::string> args{"Xvfb"};
        for (std::size_t i = 0; i < screens.size(); ++i)
            args.insert(args.end(), {"-screen", std::to_string(i),
                                     std::to_string(screens[i].first) + "x" +
                                         std::to_string(screens[i].second) + "x24"});
        if (screens.size() > 1) args.push_back("+xinerama");
        args.insert(args.end(), {"-nolisten", "tcp", "-noreset"});
        FPid = StartDisplayServer(args, FDisplay);
    }
    ~XvfbServer() { StopDisplayServer(FPid); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return FPid > 0 && !FDisplay.empty(); }
    const std::string& Display() const { return FDisplay; } // ":N"

  private:
    pid_t FPid = -1;
    std::string FDisplay;
};

} // namespace orvel::test
