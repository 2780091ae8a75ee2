// Idle mode against GNOME's idle monitor: a real mutter, headless with a
// virtual monitor, on a session bus of its own, run as an unprivileged user
// as a desktop session would be. MUTTER_DEBUG_RESET_IDLETIME makes mutter
// offer ResetIdletime, which stands for a touch. The show is a small script
// that records each start. No session manager runs here, so its inhibitors
// are not part of this test.
#include "support/file_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;

class MutterIdle : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "starting mutter as another user needs root";
        if (std::system("command -v mutter >/dev/null && command -v dbus-run-session >/dev/null"))
            GTEST_SKIP() << "mutter or dbus-run-session is not installed";
        runtime = tree.folder("run");
        home = tree.folder("home");
        chmod(tree.root().c_str(), 0755);
        for (const std::string& folder : {runtime, home}) {
            ASSERT_EQ(chown(folder.c_str(), kNobody, 65534), 0);
            chmod(folder.c_str(), 0700);
        }
        // The session: mutter, and the bus address for the test's own calls.
        session = AsNobody({"dbus-run-session", "--", "sh", "-c",
                            "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$HOME/bus\"; exec mutter "
                            "--headless --virtual-monitor 640x480 --wayland --no-x11"});
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!Called("GetIdletime") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(100ms);
        if (!Called("GetIdletime")) GTEST_SKIP() << "mutter's idle monitor did not come up";
    }
    void TearDown() override {
        for (pid_t pid : {idle, session})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
    }

    pid_t AsNobody(std::vector<std::string> args, const std::string& log = "/dev/null") {
        std::vector<std::string> prefix = {"setpriv",
                                           "--reuid=nobody",
                                           "--regid=nogroup",
                                           "--clear-groups",
                                           "env",
                                           "-i",
                                           "PATH=/usr/bin:/bin",
                                           "HOME=" + home,
                                           "XDG_RUNTIME_DIR=" + runtime,
                                           "XDG_CURRENT_DESKTOP=GNOME",
                                           "WAYLAND_DISPLAY=wayland-0",
                                           "MUTTER_DEBUG_RESET_IDLETIME=1"};
        if (const std::string bus = Bus(); !bus.empty())
            prefix.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
        args.insert(args.begin(), prefix.begin(), prefix.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = -1;
        if (posix_spawnp(&pid, "setpriv", &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    std::string Bus() const {
        std::ifstream in(home + "bus");
        std::string line;
        std::getline(in, line);
        return line;
    }
    // Calls a method of mutter's idle monitor on the session's bus.
    bool Called(const std::string& method) {
        if (Bus().empty()) return false;
        const pid_t pid =
            AsNobody({"gdbus", "call", "--session", "--dest", "org.gnome.Mutter.IdleMonitor",
                      "--object-path", "/org/gnome/Mutter/IdleMonitor/Core", "--method",
                      "org.gnome.Mutter.IdleMonitor." + method});
        int status = 0;
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
    int Starts() const {
        std::ifstream in(tree.path("starts"));
        int lines = 0;
        for (std::string line; std::getline(in, line);)
            ++lines;
        return lines;
    }
    int WaitStarts(int count, std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (Starts() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        return Starts();
    }
    std::string Log() const {
        std::ifstream in(tree.path("idle.log"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::FileTree tree;
    std::string runtime, home;
    pid_t session = -1, idle = -1;
};

TEST_F(MutterIdle, OneShowPerIdlePeriodThroughTheIdleMonitor) {
    const std::string starts = tree.write("starts", "");
    ASSERT_EQ(chown(starts.c_str(), kNobody, 65534), 0);
    const std::string show =
        tree.write("show.sh", "#!/bin/sh\necho \"$1\" >> " + starts + "\nexit 0\n");
    chmod(show.c_str(), 0755);
    ASSERT_TRUE(Called("ResetIdletime"));
    idle = AsNobody({ORVEL_BINARY_DIR "/orvelsaver", "--idle", show, "--after", "1"},
                    tree.path("idle.log"));
    EXPECT_EQ(WaitStarts(1, 10s), 1) << Log();
    // Still the same idle period: nothing more starts.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(Starts(), 1) << Log();
    // A touch, then idle again: the next show.
    ASSERT_TRUE(Called("ResetIdletime"));
    EXPECT_EQ(WaitStarts(2, 10s), 2) << Log();
    EXPECT_NE(Log().find("gnome (org.gnome.Mutter.IdleMonitor)"), std::string::npos) << Log();
}

} // namespace
} // namespace orvel
