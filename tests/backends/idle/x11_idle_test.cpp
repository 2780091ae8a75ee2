// Idle mode on a real X server (Xvfb, which has MIT-SCREEN-SAVER), with
// xdotool for a touch and "xset s reset" for a player holding the saver off.
// The show is a small script here, which records each start, so the tests see
// how often idle mode starts it.
#include "idle/desktop_idle_sources.h"
#include "support/file_tree.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Runs `args` with DISPLAY set, standard error to `log` when named; its id.
pid_t Spawn(const std::vector<std::string>& args, const std::string& display,
            const std::string& log = "") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0 &&
            std::string(*e).rfind("WAYLAND_DISPLAY=", 0) != 0)
            env.push_back(*e);
    env.push_back("DISPLAY=" + display);
    env.push_back("ORVEL_IDLE_SOURCE=x11");
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!log.empty())
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    pid_t pid = -1;
    posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

bool Succeeds(const std::vector<std::string>& args, const std::string& display) {
    const pid_t pid = Spawn(args, display);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

class X11Idle : public testing::Test {
  protected:
    void SetUp() override {
        if (!server.Running()) GTEST_SKIP() << "Xvfb did not start";
    }
    // A show that notes its start in "starts" and then runs `body`.
    std::string Show(const std::string& body) {
        const std::string path = tree.write(
            "show.sh", "#!/bin/sh\necho \"$1\" >> " + tree.path("starts") + "\n" + body + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    int Starts() const {
        std::ifstream in(tree.path("starts"));
        int lines = 0;
        for (std::string line; std::getline(in, line);)
            ++lines;
        return lines;
    }
    // Waits up to `limit` for `count` starts; the starts seen.
    int WaitStarts(int count, std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (Starts() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        return Starts();
    }
    pid_t StartIdleMode(const std::string& show) {
        return Spawn({ORVEL_BINARY_DIR "/orvelsaver", "--idle", show, "--after", "1"},
                     server.Display(), tree.path("idle.log"));
    }
    std::string Log() const {
        std::ifstream in(tree.path("idle.log"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::XvfbServer server;
    test::FileTree tree;
};

TEST_F(X11Idle, SourceReportsIdleAndTheNextTouch) {
    setenv("DISPLAY", server.Display().c_str(), 1);
    std::string why;
    std::unique_ptr<IdleSource> source = OpenX11IdleSource(why);
    ASSERT_TRUE(source) << why;
    // Xvfb's own screen-saver timeout is the desktop's idle time.
    EXPECT_EQ(source->DesktopIdleTime(), std::chrono::milliseconds(600s));
    ASSERT_TRUE(Succeeds({"xdotool", "mousemove", "5", "5"}, server.Display()));
    ASSERT_TRUE(source->Watch(300ms));
    auto next = [&](std::chrono::milliseconds limit) -> std::optional<IdleEvent> {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::min(source->NextCheckMs(), 100)));
            bool lost = false;
            const std::vector<IdleEvent> events = source->Dispatch(lost);
            EXPECT_FALSE(lost);
            if (!events.empty()) return events.front();
        }
        return std::nullopt;
    };
    EXPECT_EQ(next(3s), IdleEvent::Idle);
    ASSERT_TRUE(Succeeds({"xdotool", "mousemove", "50", "60"}, server.Display()));
    EXPECT_EQ(next(3s), IdleEvent::Active);
    EXPECT_EQ(next(3s), IdleEvent::Idle);
    // A player resetting the server's saver keeps the desktop from going idle.
    ASSERT_TRUE(Succeeds({"xdotool", "mousemove", "70", "60"}, server.Display()));
    EXPECT_EQ(next(3s), IdleEvent::Active);
    const auto end = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(Succeeds({"xset", "s", "reset"}, server.Display()));
        EXPECT_EQ(next(100ms), std::nullopt);
    }
}

TEST_F(X11Idle, OneShowPerIdlePeriod) {
    const pid_t idle = StartIdleMode(Show("exit 0"));
    EXPECT_EQ(WaitStarts(1, 5s), 1) << Log();
    // Still the same idle period: nothing more starts.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(Starts(), 1) << Log();
    ASSERT_TRUE(Succeeds({"xdotool", "mousemove", "30", "40"}, server.Display()));
    EXPECT_EQ(WaitStarts(2, 5s), 2) << Log();
    Stop(idle);
    EXPECT_NE(Log().find("x11 (MIT-SCREEN-SAVER)"), std::string::npos) << Log();
}

TEST_F(X11Idle, CrashingShowStartsAgainThreeTimesThenWaits) {
    const pid_t idle = StartIdleMode(Show("kill -SEGV $$"));
    EXPECT_EQ(WaitStarts(4, 5s), 4) << Log();
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(Starts(), 4) << Log();
    Stop(idle);
}

TEST_F(X11Idle, ShowEndsWithIdleMode) {
    const pid_t idle = StartIdleMode(Show("exec sleep 60"));
    ASSERT_EQ(WaitStarts(1, 5s), 1) << Log();
    Stop(idle);
    // The show's process got the session's request to end and was collected.
    EXPECT_NE(Log().find("idle: show started (process "), std::string::npos);
    const std::string log = Log();
    const auto at = log.find("(process ") + 9;
    const pid_t show = pid_t(std::atoi(log.c_str() + at));
    ASSERT_GT(show, 0);
    EXPECT_NE(kill(show, 0), 0);
}

} // namespace
} // namespace orvel
