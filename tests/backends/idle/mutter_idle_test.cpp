// Idle mode against GNOME's idle monitor: a real mutter, headless with a
// virtual monitor, on a session bus of its own, run as an unprivileged user
// as a desktop session would be. MUTTER_DEBUG_RESET_IDLETIME makes mutter
// offer ResetIdletime, which stands for a touch. The show is a small script
// that records each start. No session manager or screen shield runs beside a
// headless mutter: stand-ins of ours own their D-Bus names and answer their
// methods (IsInhibited, GetActive) from flag files the test sets.
#include "support/session_as_nobody.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace orvel {
namespace {

using namespace std::chrono_literals;

using test::kNobody;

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
            ASSERT_EQ(chown(folder.c_str(), kNobody, test::kNogroup), 0);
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
        for (pid_t pid : {idle, standIns, session})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
    }

    pid_t AsNobody(std::vector<std::string> args, const std::string& log = "/dev/null") {
        std::vector<std::string> env = {
            "PATH=/usr/bin:/bin",         "HOME=" + home,
            "XDG_RUNTIME_DIR=" + runtime, "XDG_CURRENT_DESKTOP=GNOME",
            "WAYLAND_DISPLAY=wayland-0",  "MUTTER_DEBUG_RESET_IDLETIME=1"};
        if (const std::string bus = Bus(); !bus.empty())
            env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
        return test::SpawnAsNobody(std::move(args), env, log);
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
    // The show script, recording each start in "starts".
    std::string Show() {
        const std::string starts = tree.write("starts", "");
        EXPECT_EQ(chown(starts.c_str(), kNobody, test::kNogroup), 0);
        const std::string show =
            tree.write("show.sh", "#!/bin/sh\necho \"$1\" >> " + starts + "\nexit 0\n");
        chmod(show.c_str(), 0755);
        return show;
    }
    // The stand-ins for GNOME's session manager and screen shield; their
    // answers follow the files "inhibited" and "locked" in the returned folder.
    std::string StartSessionStandIns() {
        const std::string flags = tree.folder("flags");
        EXPECT_EQ(chown(flags.c_str(), kNobody, test::kNogroup), 0);
        chmod(flags.c_str(), 0755);
        const std::string script = tree.write("standins.py", R"(
import os, sys, dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
flags = sys.argv[1]
class Manager(dbus.service.Object):
    @dbus.service.method('org.gnome.SessionManager', in_signature='u', out_signature='b')
    def IsInhibited(self, flag):
        return bool(flag & 8) and os.path.exists(flags + 'inhibited')
class Shield(dbus.service.Object):
    @dbus.service.method('org.gnome.ScreenSaver', out_signature='b')
    def GetActive(self):
        return os.path.exists(flags + 'locked')
bus = dbus.SessionBus()
names = [dbus.service.BusName(n, bus) for n in ('org.gnome.SessionManager', 'org.gnome.ScreenSaver')]
objects = [Manager(bus, '/org/gnome/SessionManager'), Shield(bus, '/org/gnome/ScreenSaver')]
open(flags + 'ready', 'w').close()
GLib.MainLoop().run()
)");
        chmod(script.c_str(), 0644);
        standIns = AsNobody({"python3", script, flags});
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!std::filesystem::exists(flags + "ready") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(std::filesystem::exists(flags + "ready")) << "the stand-ins did not start";
        return flags;
    }

    test::FileTree tree;
    std::string runtime, home;
    pid_t session = -1, idle = -1, standIns = -1;
};

TEST_F(MutterIdle, OneShowPerIdlePeriodThroughTheIdleMonitor) {
    const std::string show = Show();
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

// An inhibitor (a video playing) and then the screen shield (a locked
// session) each hold the show off while the desktop is idle; once both are
// gone the show starts within a recheck.
TEST_F(MutterIdle, InhibitorAndLockHoldTheShowOff) {
    const std::string show = Show();
    const std::string flags = StartSessionStandIns();
    tree.write("flags/inhibited", "");
    ASSERT_TRUE(Called("ResetIdletime"));
    idle = AsNobody({ORVEL_BINARY_DIR "/orvelsaver", "--idle", show, "--after", "1"},
                    tree.path("idle.log"));
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(Starts(), 0) << Log();
    EXPECT_NE(Log().find("held off"), std::string::npos) << Log();
    tree.write("flags/locked", "");
    std::filesystem::remove(flags + "inhibited");
    std::this_thread::sleep_for(6s); // past a recheck
    EXPECT_EQ(Starts(), 0) << Log();
    std::filesystem::remove(flags + "locked");
    EXPECT_EQ(WaitStarts(1, 8s), 1) << Log();
}

} // namespace
} // namespace orvel
