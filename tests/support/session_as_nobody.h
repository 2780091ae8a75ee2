#pragma once
// Desktop sessions for tests, run as the unprivileged user nobody (sway and
// mutter refuse root): starting a program so, and a real sway run headless
// in a runtime folder of its own under the test's folder, drawing with pixman
// and with no input devices but the virtual ones clients make. Clients of the
// test's own connect as root through the socket's full path; tools run as
// nobody with the session's environment.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/file_tree.h"

extern char** environ;

namespace orvel::test {

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

// Starts `args` as nobody with exactly `env`, its errors written to `log`
// and its output to `out`; -1 when it cannot start.
inline pid_t SpawnAsNobody(std::vector<std::string> args, const std::vector<std::string>& env,
                           const std::string& log = "/dev/null",
                           const std::string& out = "/dev/null") {
    args.insert(args.begin(),
                {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "env", "-i"});
    args.insert(args.begin() + 6, env.begin(), env.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A group of its own, so that ending it ends what it started (a session
    // bus's daemon and compositor under dbus-run-session).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "setpriv", &actions, &attributes, argv.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

class HeadlessSway {
  public:
    // Starts sway with `config` in `tree`, headless, or with `host` nested
    // in that sway, each output of it a window there (such an output goes
    // when its window is killed). Why() is empty once its socket is there.
    HeadlessSway(const FileTree& tree, const std::string& config,
                 const HeadlessSway* host = nullptr) {
        using namespace std::chrono_literals;
        if (geteuid() != 0) {
            FWhy = "starting sway as another user needs root";
            return;
        }
        const std::string name = host ? "nested" : "sway";
        FRuntime = tree.folder(name + "-run");
        const std::string file = tree.write(name + ".config", config);
        chmod(tree.root().c_str(), 0755);
        chmod(file.c_str(), 0644);
        if (chown(FRuntime.c_str(), kNobody, kNogroup) != 0) {
            FWhy = "cannot hand the runtime folder to nobody";
            return;
        }
        chmod(FRuntime.c_str(), 0700);
        FEnv = {"HOME=" + tree.root(), "XDG_RUNTIME_DIR=" + FRuntime,
                host ? "WLR_BACKENDS=wayland" : "WLR_BACKENDS=headless",
                "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"};
        if (host) FEnv.push_back("WAYLAND_DISPLAY=" + host->Socket());
        FClientEnv = FEnv;
        std::erase_if(FClientEnv, [](const std::string& e) { return e.rfind("WAYLAND_", 0) == 0; });
        FClientEnv.push_back("WAYLAND_DISPLAY=wayland-1");
        FPid = SpawnAsNobody({"sway", "-c", file}, FEnv);
        const auto end = std::chrono::steady_clock::now() + 15s;
        while (!std::filesystem::exists(Socket()) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        if (!std::filesystem::exists(Socket())) {
            FWhy = "sway did not start";
            return;
        }
        std::this_thread::sleep_for(200ms);
    }
    ~HeadlessSway() {
        if (FPid <= 0) return;
        kill(-FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    const std::string& Why() const { return FWhy; }
    // The Wayland socket's full path, for WAYLAND_DISPLAY.
    std::string Socket() const { return FRuntime + "wayland-1"; }
    const std::string& Runtime() const { return FRuntime; }
    // The session's environment for a tool run as nobody.
    const std::vector<std::string>& ClientEnv() const { return FClientEnv; }
    // Runs a tool (wtype, swaymsg ...) as nobody in the session and waits
    // for it, its output going to `out`; its exit code, or -1.
    int Run(const std::vector<std::string>& args, const std::string& out = "/dev/null") const {
        std::vector<std::string> env = ClientEnv();
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(FRuntime, ec))
            if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0)
                env.push_back("SWAYSOCK=" + entry.path().string());
        const pid_t pid = SpawnAsNobody(args, env, "/dev/null", out);
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

  private:
    std::string FWhy, FRuntime;
    std::vector<std::string> FEnv, FClientEnv;
    pid_t FPid = -1;
};

} // namespace orvel::test
