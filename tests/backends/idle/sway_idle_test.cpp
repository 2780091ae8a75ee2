// The Wayland idle source against a real sway, headless, run as an
// unprivileged user (sway refuses root) in a runtime folder of its own. sway
// 1.7 offers org_kde_kwin_idle only. A touch comes from wtype's virtual
// keyboard; the inhibitor is a bare surface of this test holding the
// idle-inhibit protocol's inhibitor, which sway counts as visible.
#include "idle/desktop_idle_sources.h"
#include "support/session_as_nobody.h"

#include "idle-inhibit-client.h"

#include <gtest/gtest.h>
#include <wayland-client.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace orvel {
namespace {

using namespace std::chrono_literals;

class SwayIdle : public testing::Test {
  protected:
    void SetUp() override {
        if (!sway.Why().empty()) GTEST_SKIP() << sway.Why();
        setenv("WAYLAND_DISPLAY", sway.Socket().c_str(), 1);
    }
    void TearDown() override { unsetenv("WAYLAND_DISPLAY"); }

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

    void Type() { sway.Run({"wtype", "x"}); }

    test::FileTree tree;
    test::HeadlessSway sway{tree, "output HEADLESS-1 resolution 640x480\n"};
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
