/*
 * Runs a private Xvfb as a child process and reads back, through a pipe, the display number it
 * chooses; the destructor stops and reaps it.
 */
#include "xvfb_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace orvel::test {

XvfbServer::XvfbServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end goes first: it may be descriptor 3 itself.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Xvfb is given -displayfd 3, so the pipe's write end is moved onto descriptor 3 in the child.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb",        "-displayfd", "3",   "-screen", "0",
                          "1024x768x24", "-nolisten",  "tcp", nullptr};
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Dropping the parent's write end lets read see end of file if the server dies before
    // reporting, instead of waiting forever.
    close(fds[1]);
    if (failed == 0) {
        FPid = pid;
        // The server writes its display number once it accepts connections.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        if (!number.empty()) FDisplay = ":" + number;
    }
    close(fds[0]);
}

XvfbServer::~XvfbServer() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
}

} // namespace orvel::test
