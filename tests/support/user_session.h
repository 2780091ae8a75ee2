#pragma once
// A desktop session of an unprivileged user for tests that run real
// compositors headless: compositors refuse root, and a session's runtime
// folder belongs to its user. The test itself runs as root and starts every
// program of the session as `nobody`, with a clean environment holding the
// session's folders and whatever the test adds.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/file_tree.h"
#include "support/session_as_nobody.h"

namespace orvel::test {

class UserSession {
  public:
    // Whether this process may start programs as another user.
    static bool Possible() { return geteuid() == 0; }

    UserSession() {
        chmod(tree.root().c_str(), 0755);
        runtime = tree.folder("run");
        home = tree.folder("home");
        for (const std::string& folder : {runtime, home}) {
            Give(folder);
            chmod(folder.c_str(), 0700);
        }
    }
    ~UserSession() {
        for (auto pid = started.rbegin(); pid != started.rend(); ++pid)
            Stop(*pid);
    }
    UserSession(const UserSession&) = delete;
    UserSession& operator=(const UserSession&) = delete;

    // Hands a file or folder of the tree to the session's user.
    void Give(const std::string& path) const {
        if (chown(path.c_str(), kNobody, kNogroup) != 0) return;
    }

    // Starts `args` as the session's user; its output goes to `log` (null
    // device by default). The session stops it at the end unless the test
    // waited for it. -1 when it could not start.
    pid_t Start(std::vector<std::string> args, const std::vector<std::string>& extraEnv = {},
                const std::string& log = "/dev/null") {
        std::vector<std::string> all = {"PATH=/usr/bin:/bin", "HOME=" + home,
                                        "XDG_RUNTIME_DIR=" + runtime};
        all.insert(all.end(), env.begin(), env.end());
        all.insert(all.end(), extraEnv.begin(), extraEnv.end());
        const pid_t pid = SpawnAsNobody(std::move(args), all, log);
        if (pid > 0) started.push_back(pid);
        return pid;
    }

    // Runs `args` to its end; true when it exited with 0.
    bool Run(std::vector<std::string> args, const std::vector<std::string>& extraEnv = {}) {
        const pid_t pid = Start(std::move(args), extraEnv);
        int status = 0;
        const bool ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0;
        std::erase(started, pid);
        return ok;
    }

    // Ends a program the session started, with everything it started in
    // turn (SIGTERM to its group), and reaps it.
    void Stop(pid_t pid) {
        if (pid <= 0) return;
        kill(-pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::erase(started, pid);
    }

    // Waits until the session's runtime folder has the socket `name`.
    bool WaitForSocket(const std::string& name, std::chrono::milliseconds limit) const {
        return WaitFor([&] { return std::filesystem::exists(runtime + name); }, limit);
    }

    template <class Condition>
    static bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    FileTree tree;
    std::string runtime, home;    // both end with "/"
    std::vector<std::string> env; // added to every program's environment

  private:
    std::vector<pid_t> started;
};

} // namespace orvel::test
