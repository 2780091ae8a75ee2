// The Wayland idle source against a real sway, headless, run as an
// unprivileged user (sway refuses root) in a runtime folder of its own. sway
// 1.7 offers org_kde_kwin_idle only. A touch comes from wtype's virtual
// keyboard; the inhibitor is a bare surface of this test holding the
// idle-inhibit protocol's inhibitor, which sway counts as visible.
#include "idle/desktop_idle_sources.h"
#include "support/file_tree.h"

#include "idle-inhibit-client.h"

#include <gtest/gtest.h>
#include <wayland-client.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;

pid_t SpawnAsNobody(std::vector<std::string> args, const std::vector<std::string>& env) {
    args.insert(args.begin(),
                {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "env", "-i"});
    args.insert(args.begin() + 6, env.begin(), env.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "setpriv", &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

class SwayIdle : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "starting sway as another user needs root";
        runtime = tree.folder("run");
        config = tree.write("sway.config", "output HEADLESS-1 resolution 640x480\n");
        chmod(tree.root().c_str(), 0755);
        chmod(config.c_str(), 0644);
        ASSERT_EQ(chown(runtime.c_str(), kNobody, 65534), 0);
        chmod(runtime.c_str(), 0700);
        env = {"HOME=" + tree.root(), "XDG_RUNTIME_DIR=" + runtime, "WLR_BACKENDS=headless",
               "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"};
        sway = SpawnAsNobody({"sway", "-c", config}, env);
        const auto end = std::chrono::steady_clock::now() + 15s;
        while (!std::filesystem::exists(runtime + "wayland-1") &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        if (!std::filesystem::exists(runtime + "wayland-1")) GTEST_SKIP() << "sway did not start";
        std::this_thread::sleep_for(200ms);
        setenv("WAYLAND_DISPLAY", (runtime + "wayland-1").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("WAYLAND_DISPLAY");
        if (sway > 0) {
            kill(sway, SIGTERM);
            waitpid(sway, nullptr, 0);
        }
    }

    std::optional<IdleEvent> Next(IdleSource& source, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(20ms);
            bool lost = false;
            const std::vector<IdleEvent> events = source.Dispatch(lost);
            EXPECT_FALSE(lost);
            if (!events.empty()) return events.front();
        }
        return std::nullopt;
    }

    void Type() {
        std::vector<std::string> withDisplay = env;
        withDisplay.push_back("WAYLAND_DISPLAY=wayland-1");
        const pid_t pid = SpawnAsNobody({"wtype", "x"}, withDisplay);
        waitpid(pid, nullptr, 0);
    }

    test::FileTree tree;
    std::string runtime, config;
    std::vector<std::string> env;
    pid_t sway = -1;
};

// A client holding an idle inhibitor on a surface of its own.
struct Inhibitor {
    wl_display* display = wl_display_connect(nullptr);
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    zwp_idle_inhibit_manager_v1* manager = nullptr;
    wl_surface* surface = nullptr;
    zwp_idle_inhibitor_v1* inhibitor = nullptr;

    Inhibitor() {
        if (!display) return;
        registry = wl_display_get_registry(display);
        static constexpr wl_registry_listener listener{
            [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
                auto* self = static_cast<Inhibitor*>(data);
                if (std::strcmp(interface, wl_compositor_interface.name) == 0)
                    self->compositor = static_cast<wl_compositor*>(
                        wl_registry_bind(r, name, &wl_compositor_interface, 1));
                if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
                    self->manager = static_cast<zwp_idle_inhibit_manager_v1*>(
                        wl_registry_bind(r, name, &zwp_idle_inhibit_manager_v1_interface, 1));
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip(display);
        if (!compositor || !manager) return;
        surface = wl_compositor_create_surface(compositor);
        inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(manager, surface);
        wl_surface_commit(surface);
        wl_display_roundtrip(display);
    }
    // Disconnecting frees no proxy: each is destroyed first.
    ~Inhibitor() {
        if (inhibitor) zwp_idle_inhibitor_v1_destroy(inhibitor);
        if (surface) wl_surface_destroy(surface);
        if (manager) zwp_idle_inhibit_manager_v1_destroy(manager);
        if (compositor) wl_compositor_destroy(compositor);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }
};

TEST_F(SwayIdle, ReportsIdleAndTouchAndHonoursAnInhibitor) {
    std::string why;
    std::unique_ptr<IdleSource> source = OpenWaylandIdleSource(why);
    ASSERT_TRUE(source) << why;
    EXPECT_EQ(source->Name(), "wayland (org_kde_kwin_idle)");
    ASSERT_TRUE(source->Watch(500ms));
    EXPECT_EQ(Next(*source, 5s), IdleEvent::Idle);
    Type();
    EXPECT_EQ(Next(*source, 5s), IdleEvent::Active);
    EXPECT_EQ(Next(*source, 5s), IdleEvent::Idle);
    Type();
    EXPECT_EQ(Next(*source, 5s), IdleEvent::Active);
    {
        Inhibitor inhibitor;
        ASSERT_TRUE(inhibitor.inhibitor) << "sway offers no idle-inhibit manager";
        EXPECT_EQ(Next(*source, 2s), std::nullopt);
    }
    // Once the inhibitor is gone the desktop goes idle again.
    EXPECT_EQ(Next(*source, 5s), IdleEvent::Idle);
}

} // namespace
} // namespace orvel
