// The Wayland idle source against real compositors, headless, each run as an
// unprivileged user (compositors refuse root) in a runtime folder of its own:
// sway 1.7, which offers org_kde_kwin_idle only, and KWin 5.27, which offers
// ext-idle-notify-v1 beside it. On sway a touch comes from wtype's virtual
// keyboard; KWin offers no virtual keyboard to an unprivileged client, so
// there the touch is left out. The inhibitor is a small window holding the
// idle-inhibit protocol's inhibitor.
#include "idle/desktop_idle_sources.h"
#include "support/user_session.h"
#include "support/wayland_window.h"

#include "idle-inhibit-client.h"
#include "xdg-shell-client.h"

#include <gtest/gtest.h>
#include <wayland-client.h>

#include <sys/mman.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

namespace orvel {
namespace {

using namespace std::chrono_literals;

struct Compositor {
    const char* name;
    const char* program;  // found on PATH
    const char* source;   // the idle source's name there
    bool virtualKeyboard; // whether wtype can touch it
};

constexpr Compositor kCompositors[] = {
    {"sway", "sway", "wayland (org_kde_kwin_idle)", true},
    {"kwin", "kwin_wayland", "wayland (ext-idle-notify-v1)", false},
};

class WaylandIdle : public testing::TestWithParam<Compositor> {
  protected:
    void SetUp() override {
        if (!test::UserSession::Possible())
            GTEST_SKIP() << "starting a compositor as another user needs root";
        const std::string program = Which(GetParam().program);
        if (program.empty()) GTEST_SKIP() << GetParam().program << " is not installed";
        session.env = {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"};
        if (GetParam().name == std::string("sway")) {
            const std::string config =
                session.tree.write("sway.config", "output HEADLESS-1 resolution 640x480\n");
            chmod(config.c_str(), 0644);
            session.Start({program, "-c", config});
        } else {
            // The installed KWin carries a file capability these machines
            // refuse to grant; a plain copy under its own name runs.
            const std::string copy = session.tree.folder("kwin") + "kwin_wayland";
            std::filesystem::copy_file(program, copy);
            chmod(copy.c_str(), 0755);
            session.Start({copy, "--virtual", "--no-lockscreen", "--socket", "wayland-1", "--width",
                           "640", "--height", "480"});
        }
        if (!session.WaitForSocket("wayland-1", 20s))
            GTEST_SKIP() << GetParam().name << " did not start";
        std::this_thread::sleep_for(300ms);
        setenv("WAYLAND_DISPLAY", (session.runtime + "wayland-1").c_str(), 1);
    }
    void TearDown() override { unsetenv("WAYLAND_DISPLAY"); }

    static std::string Which(const std::string& program) {
        for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
            if (std::filesystem::exists(folder + program)) return folder + program;
        return {};
    }

    // The next event within `limit`, skipping none.
    static std::optional<IdleEvent> Next(IdleSource& source, std::chrono::milliseconds limit) {
        std::optional<IdleEvent> event;
        test::UserSession::WaitFor(
            [&] {
                bool lost = false;
                const std::vector<IdleEvent> events = source.Dispatch(lost);
                EXPECT_FALSE(lost);
                if (!events.empty()) event = events.front();
                return event.has_value();
            },
            limit);
        return event;
    }

    void Type() { session.Run({"wtype", "x"}, {"WAYLAND_DISPLAY=wayland-1"}); }

    test::UserSession session;
};

// A client holding an idle inhibitor on a window of its own: a small grey
// toplevel, mapped, since KWin honours only inhibitors of visible surfaces.
struct Inhibitor {
    wl_display* display = wl_display_connect(nullptr);
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    zwp_idle_inhibit_manager_v1* manager = nullptr;
    std::optional<test::WaylandWindow> window;
    zwp_idle_inhibitor_v1* inhibitor = nullptr;

    template <class T>
    static T* Bind(wl_registry* r, uint32_t name, const wl_interface& interface) {
        return static_cast<T*>(wl_registry_bind(r, name, &interface, 1));
    }

    Inhibitor() {
        if (!display) return;
        registry = wl_display_get_registry(display);
        static constexpr wl_registry_listener listener{
            [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
                auto* self = static_cast<Inhibitor*>(data);
                const std::string_view is = interface;
                if (is == wl_compositor_interface.name)
                    self->compositor = Bind<wl_compositor>(r, name, wl_compositor_interface);
                else if (is == wl_shm_interface.name)
                    self->shm = Bind<wl_shm>(r, name, wl_shm_interface);
                else if (is == xdg_wm_base_interface.name)
                    self->shell = Bind<xdg_wm_base>(r, name, xdg_wm_base_interface);
                else if (is == zwp_idle_inhibit_manager_v1_interface.name)
                    self->manager = Bind<zwp_idle_inhibit_manager_v1>(
                        r, name, zwp_idle_inhibit_manager_v1_interface);
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip(display);
        if (!compositor || !shm || !shell || !manager) return;
        static constexpr xdg_wm_base_listener pong{
            [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }};
        xdg_wm_base_add_listener(shell, &pong, this);
        if (!window.emplace().Open(display, compositor, shm, shell, 0x808080, 64, 64)) return;
        inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(manager, window->Surface());
        wl_surface_commit(window->Surface());
        wl_display_roundtrip(display);
    }
    // Disconnecting frees no proxy: each is destroyed first.
    ~Inhibitor() {
        if (inhibitor) zwp_idle_inhibitor_v1_destroy(inhibitor);
        window.reset();
        if (manager) zwp_idle_inhibit_manager_v1_destroy(manager);
        if (shell) xdg_wm_base_destroy(shell);
        if (shm) wl_shm_destroy(shm);
        if (compositor) wl_compositor_destroy(compositor);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }
};

TEST_P(WaylandIdle, ReportsIdleAndTouchAndHonoursAnInhibitor) {
    std::string why;
    std::unique_ptr<IdleSource> source = OpenWaylandIdleSource(why);
    ASSERT_TRUE(source) << why;
    EXPECT_EQ(source->Name(), GetParam().source);
    ASSERT_TRUE(source->Watch(500ms));
    EXPECT_EQ(Next(*source, 5s), IdleEvent::Idle);
    if (GetParam().virtualKeyboard) {
        for (int touch = 0; touch < 2; ++touch) {
            Type();
            EXPECT_EQ(Next(*source, 5s), IdleEvent::Active);
            EXPECT_EQ(Next(*source, 5s), IdleEvent::Idle);
        }
    }
    // A watch that begins while a client inhibits idling never fires; once
    // the inhibitor is gone it does. (A watch that is idle already when an
    // inhibitor comes stays idle, without a second event, on both.)
    std::unique_ptr<IdleSource> held;
    {
        Inhibitor inhibitor;
        ASSERT_TRUE(inhibitor.inhibitor) << "no idle-inhibit manager";
        held = OpenWaylandIdleSource(why);
        ASSERT_TRUE(held) << why;
        ASSERT_TRUE(held->Watch(500ms));
        EXPECT_EQ(Next(*held, 2s), std::nullopt);
    }
    EXPECT_EQ(Next(*held, 5s), IdleEvent::Idle);
}

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandIdle, testing::ValuesIn(kCompositors),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvel
