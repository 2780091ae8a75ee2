#include "os/programs.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace orvel {

long long StartProgram(const std::string& program, const std::string& argument) {
    std::string name = program;
    std::string only = argument;
    char* argv[] = {name.data(), only.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, name.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

void OpenAddress(const std::string& address) {
    const long long pid = StartProgram("xdg-open", address);
    if (pid <= 0) return;
    // The caller keeps running while the browser starts; a detached waiter
    // keeps the finished opener from lingering as a zombie.
    std::thread([pid] { waitpid(pid_t(pid), nullptr, 0); }).detach();
}

} // namespace orvel
