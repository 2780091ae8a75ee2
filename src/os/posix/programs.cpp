/*
 * Starts other programs with posix_spawn, never through a shell. StartProgram and RunProgram
 * search the program path, and RunProgram also sends output to /dev/null and blocks until the
 * child ends. OpenAddress starts xdg-open and leaves a detached thread to reap it. ChildProgram
 * runs a program given by path, pairs it with a process descriptor that becomes readable when it
 * ends, and caches the end once reaped; the destructor sends SIGTERM to a child not yet collected
 * and then reaps it.
 */
#include "os/programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace orvel {
namespace {

// The pointers lead into `program` and `args`, so both must outlive the vector; callers pass their
// own copies because data() is writable only on non-const strings. Entry 0 is the program name,
// and the list ends in a null.
std::vector<char*> ArgumentVector(std::string& program, std::vector<std::string>& args) {
    std::vector<char*> argv{program.data()};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// A signal end carries the signal number in Code, any other end its exit status.
ProgramEnd ReadStatus(int status) {
    if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
    return {false, WEXITSTATUS(status)};
}

} // namespace

long long StartProgram(const std::string& program, const std::string& argument) {
    std::string name = program;
    std::string only = argument;
    char* argv[] = {name.data(), only.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, name.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

// A pid of -1 means the spawn failed, so no waiter thread is started.
void OpenAddress(const std::string& address) {
    const long long pid = StartProgram("xdg-open", address);
    if (pid <= 0) return;
    // The caller keeps running while the browser starts; a detached waiter
    // keeps the finished opener from lingering as a zombie.
    std::thread([pid] { waitpid(pid_t(pid), nullptr, 0); }).detach();
}

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
    std::string name = program;
    std::vector<std::string> copy = args;
    std::vector<char*> argv = ArgumentVector(name, copy);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens /dev/null onto descriptors 1 and 2 before the program runs, so its output
    // never reaches the saver's terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, name.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    // A wait cut short by a signal is repeated; any other failure gives -1.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    const ProgramEnd end = ReadStatus(status);
    return end.BySignal ? -1 : end.Code;
}

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& args) {
    std::string name = program;
    std::vector<std::string> copy = args;
    std::vector<char*> argv = ArgumentVector(name, copy);
    pid_t pid = -1;
    // On failure FId stays -1, so Started() is false and the destructor does nothing.
    if (posix_spawn(&pid, name.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return;
    FId = pid;
    // A process descriptor turns the child's end into a readable descriptor,
    // so the wait needs no SIGCHLD handler.
    // glibc 2.36's header declares pidfd_open without C linkage, which C++
    // cannot link against: the system call itself.
    FEndDescriptor = int(::syscall(SYS_pidfd_open, pid, 0));
}

ChildProgram::~ChildProgram() {
    if (!Started()) return;
    if (!FEnd) {
        Stop();
        waitpid(pid_t(FId), nullptr, 0);
    }
    if (FEndDescriptor >= 0) close(FEndDescriptor);
}

// The result is cached because a reaped child cannot be waited for again. The poll's result is
// ignored, since the non-blocking waitpid decides; with waitMs 0 or no descriptor this is a pure
// check.
std::optional<ProgramEnd> ChildProgram::TakeEnd(int waitMs) {
    if (FEnd || !Started()) return FEnd;
    if (waitMs > 0 && FEndDescriptor >= 0) {
        pollfd p{FEndDescriptor, POLLIN, 0};
        poll(&p, 1, waitMs);
    }
    int status = 0;
    if (waitpid(pid_t(FId), &status, WNOHANG) == pid_t(FId)) FEnd = ReadStatus(status);
    return FEnd;
}

void ChildProgram::Stop() {
    // Once the end is collected the id may belong to another process, so no signal is sent.
    if (Started() && !FEnd) kill(pid_t(FId), SIGTERM);
}

} // namespace orvel
