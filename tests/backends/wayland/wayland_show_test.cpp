// The show on a real sway, headless: the saver binary runs its show with no X
// display, and grim's shots of the outputs show its pictures covering them,
// above an ordinary window opened first, both as a layer-shell overlay and as
// a full-screen toplevel. A key (wtype), pointer moves and a click (through a
// virtual pointer of this test, the seat has no device of its own) end it;
// an output plugged in during the show gets a surface of its own, and one
// unplugged leaves the show running (on a sway nested in the headless one).
// The desktop does not go idle while the show is up; it ends when its
// compositor goes. The times to the first
// picture and from the key to the end are printed.
#include "idle/desktop_idle_sources.h"
#include "saver_process.h"
#include "support/session_as_nobody.h"
#include "support/wayland_window.h"

#include "wlr-virtual-pointer-client.h"
#include "xdg-shell-client.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kWindowColour = 0xFFFFFF; // the ordinary window's, white

long Ms(Clock::duration d) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// True once `done` is, asked every few milliseconds within `limit`.
bool Eventually(const std::function<bool()>& done, Clock::duration limit) {
    for (const auto end = Clock::now() + limit; Clock::now() < end;
         std::this_thread::sleep_for(20ms))
        if (done()) return true;
    return false;
}

// A grim shot: RGB bytes from the top row down.
struct Shot {
    int width = 0, height = 0;
    std::string rgb;

    std::size_t Count(std::uint32_t colour) const {
        std::size_t n = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
            const std::uint32_t pixel = std::uint32_t(std::uint8_t(rgb[i])) << 16 |
                                        std::uint32_t(std::uint8_t(rgb[i + 1])) << 8 |
                                        std::uint8_t(rgb[i + 2]);
            if (pixel == colour) ++n;
        }
        return n;
    }
    // The show covers the output: none of the desktop's black nor of the
    // ordinary window shows, and most of it is the show's blue background.
    bool Covered() const {
        const std::size_t all = std::size_t(width) * height;
        return all > 0 && Count(0x000000) == 0 && Count(kWindowColour) == 0 &&
               Count(test::kBlue) > all / 2;
    }
};

// A client of the test's own: an ordinary window and a virtual pointer.
class Client {
  public:
    Client() {
        if (!FDisplay) return;
        FRegistry = wl_display_get_registry(FDisplay);
        static constexpr wl_registry_listener listener{
            [](void* data, wl_registry* r, std::uint32_t name, const char* interface,
               std::uint32_t) {
                auto* self = static_cast<Client*>(data);
                auto bind = [&](const wl_interface& i, auto*& to, std::uint32_t version) {
                    if (std::strcmp(interface, i.name) == 0)
                        to = static_cast<std::remove_reference_t<decltype(to)>>(
                            wl_registry_bind(r, name, &i, version));
                };
                bind(wl_compositor_interface, self->FCompositor, 4); // damage_buffer
                bind(wl_shm_interface, self->FShm, 1);
                bind(xdg_wm_base_interface, self->FWmBase, 1);
                bind(zwlr_virtual_pointer_manager_v1_interface, self->FPointers, 1);
            },
            [](void*, wl_registry*, std::uint32_t) {}};
        wl_registry_add_listener(FRegistry, &listener, this);
        wl_display_roundtrip(FDisplay);
    }
    ~Client() {
        if (FPointer) zwlr_virtual_pointer_v1_destroy(FPointer);
        FWindow.reset();
        if (FPointers) zwlr_virtual_pointer_manager_v1_destroy(FPointers);
        if (FWmBase) xdg_wm_base_destroy(FWmBase);
        if (FShm) wl_shm_destroy(FShm);
        if (FCompositor) wl_compositor_destroy(FCompositor);
        if (FRegistry) wl_registry_destroy(FRegistry);
        if (FDisplay) wl_display_disconnect(FDisplay);
    }

    // A toplevel of kWindowColour at the size sway gives it; true once mapped.
    bool OpenWindow() {
        return FCompositor && FShm && FWmBase &&
               FWindow.emplace().Open(FDisplay, FCompositor, FShm, FWmBase, kWindowColour, 640,
                                      480);
    }

    // Gives the seat a pointer; a client hears of it a moment later.
    bool AddPointer() {
        if (!FPointers) return false;
        FPointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(FPointers, nullptr);
        return wl_display_roundtrip(FDisplay) >= 0;
    }
    void Move(int dx, int dy) {
        zwlr_virtual_pointer_v1_motion(FPointer, Now(), wl_fixed_from_int(dx),
                                       wl_fixed_from_int(dy));
        zwlr_virtual_pointer_v1_frame(FPointer);
        wl_display_roundtrip(FDisplay);
    }
    void Click() {
        for (auto state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
            zwlr_virtual_pointer_v1_button(FPointer, Now(), BTN_LEFT, state);
            zwlr_virtual_pointer_v1_frame(FPointer);
        }
        wl_display_roundtrip(FDisplay);
    }

  private:
    static std::uint32_t Now() { return std::uint32_t(Ms(Clock::now().time_since_epoch())); }

    wl_display* FDisplay = wl_display_connect(nullptr);
    wl_registry* FRegistry = nullptr;
    wl_compositor* FCompositor = nullptr;
    wl_shm* FShm = nullptr;
    xdg_wm_base* FWmBase = nullptr;
    zwlr_virtual_pointer_manager_v1* FPointers = nullptr;
    zwlr_virtual_pointer_v1* FPointer = nullptr;
    std::optional<test::WaylandWindow> FWindow;
};

class WaylandShow : public testing::Test {
  protected:
    void SetUp() override {
        if (!sway.Why().empty()) GTEST_SKIP() << sway.Why();
        // The test's own client and grim connect as root through the full path.
        setenv("WAYLAND_DISPLAY", sway.Socket().c_str(), 1);
    }
    void TearDown() override {
        if (saver > 0) {
            kill(saver, SIGKILL);
            waitpid(saver, nullptr, 0);
        }
        unsetenv("WAYLAND_DISPLAY");
    }

    // Starts the show with no X display; `extraEnv` entries are NAME=VALUE.
    void StartShow(const std::vector<std::string>& extraEnv = {}) {
        StartSaver({folder.Exe(), "/s"}, extraEnv);
    }
    void StartSaver(const std::vector<std::string>& args,
                    const std::vector<std::string>& extraEnv = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "DISPLAY" && name != "XSCREENSAVER_WINDOW" && name != "WAYLAND_DISPLAY" &&
                name.rfind("ORVEL_", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("WAYLAND_DISPLAY=" + session->Socket());
        env.push_back("ORVEL_REGISTRY=" + folder.Folder() + "/registry.reg");
        env.push_back("ORVEL_SYSTEM_DIR=" + folder.Folder());
        env.push_back("SDL_AUDIODRIVER=dummy");
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        started = Clock::now();
        saver = test::StartLogged(args, env, tree.path("saver.log"));
        ASSERT_GT(saver, 0);
    }

    std::optional<Shot> Grab(const std::string& output) {
        const std::string file = tree.path("shot-" + output + ".ppm");
        std::remove(file.c_str());
        const pid_t pid =
            test::StartLogged({GrimPath(), "-t", "ppm", "-o", output, file},
                              {"WAYLAND_DISPLAY=" + session->Socket()}, tree.path("grim.log"));
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid || status != 0) return std::nullopt;
        std::ifstream in(file, std::ios::binary);
        std::string magic;
        Shot shot;
        int max = 0;
        in >> magic >> shot.width >> shot.height >> max;
        in.get();
        shot.rgb.assign(std::istreambuf_iterator<char>(in), {});
        if (magic != "P6" || shot.rgb.size() != std::size_t(shot.width) * shot.height * 3)
            return std::nullopt;
        return shot;
    }

    // Waits until the show covers `output`; the time it took from the start.
    std::optional<Clock::duration> WaitCovered(const std::string& output,
                                               Clock::duration limit = 10s) {
        if (!Eventually(
                [&] {
                    const auto shot = Grab(output);
                    return shot && shot->Covered();
                },
                limit))
            return std::nullopt;
        return Clock::now() - started;
    }

    // The show's exit code once it ended within `limit`.
    std::optional<int> WaitExit(Clock::duration limit = 5s) {
        int status = 0;
        if (!Eventually([&] { return waitpid(saver, &status, WNOHANG) == saver; }, limit))
            return std::nullopt;
        saver = -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return std::nullopt;
    }

    bool Running() { return saver > 0 && waitpid(saver, nullptr, WNOHANG) == 0; }

    static std::string GrimPath() {
        // StartLogged takes a full path: the first grim on PATH.
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "";
        for (std::size_t at = 0; at <= dirs.size();) {
            const std::size_t end = std::min(dirs.find(':', at), dirs.size());
            const std::string candidate = dirs.substr(at, end - at) + "/grim";
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
            at = end + 1;
        }
        return "grim";
    }

    test::FileTree tree;
    test::HeadlessSway sway{tree, "output HEADLESS-1 resolution 640x480 position 0 0\n"};
    // Mouse moves end the show too.
    test::SaverFolder folder{"MouseMove=1"};
    // The sway the show and grim connect to.
    const test::HeadlessSway* session = &sway;
    pid_t saver = -1;
    Clock::time_point started;
};

// Both roles cover the output above an ordinary window; a key then ends the show.
TEST_F(WaylandShow, EachRoleCoversTheOutputAboveAWindowUntilAKey) {
    for (const char* role : {"layer", "fullscreen"}) {
        SCOPED_TRACE(role);
        Client client;
        ASSERT_TRUE(client.OpenWindow());
        ASSERT_TRUE(Eventually(
            [&] {
                const auto shot = Grab("HEADLESS-1");
                return shot && shot->Count(kWindowColour) > shot->rgb.size() / 6;
            },
            3s))
            << "the ordinary window is not on screen";
        StartShow({std::string("ORVEL_WAYLAND_ROLE=") + role});
        const auto shown = WaitCovered("HEADLESS-1");
        ASSERT_TRUE(shown) << "the show did not cover the output";
        std::cout << "[ timing ] " << role << ": first picture " << Ms(*shown)
                  << " ms after the start\n";
        // Only the full-screen role makes a window of sway's tree.
        const std::string treeFile = tree.path("tree.json");
        ASSERT_EQ(sway.Run({"swaymsg", "-t", "get_tree"}, treeFile), 0);
        std::ifstream in(treeFile);
        const std::string json{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(json.find("\"app_id\": \"orvelsaver\"") != std::string::npos,
                  std::string(role) == "fullscreen");
        // wtype's keyboard joins the seat as it starts: a pause lets the show
        // hear of it before the key.
        const auto typed = Clock::now();
        ASSERT_EQ(sway.Run({"wtype", "-s", "300", "-k", "space"}), 0);
        EXPECT_EQ(WaitExit(), 0);
        std::cout << "[ timing ] " << role << ": ended " << Ms(Clock::now() - typed - 300ms)
                  << " ms after the key\n";
    }
}

struct ExitInput {
    const char* name;
    void (*give)(Client&);
};

TEST_F(WaylandShow, PointerMovesAndAClickEndIt) {
    const ExitInput inputs[] = {
        // More moves than the show forgives within its period.
        {"moves",
         [](Client& c) {
             for (int i = 0; i < 12; ++i) {
                 c.Move(7, 5);
                 std::this_thread::sleep_for(30ms);
             }
         }},
        {"click", [](Client& c) { c.Click(); }},
    };
    for (const ExitInput& input : inputs) {
        SCOPED_TRACE(input.name);
        StartShow();
        ASSERT_TRUE(WaitCovered("HEADLESS-1"));
        Client client;
        ASSERT_TRUE(client.AddPointer());
        std::this_thread::sleep_for(300ms);
        // A first move puts the pointer on the show's surface.
        client.Move(1, 1);
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(Running()) << "one move ended the show";
        input.give(client);
        EXPECT_EQ(WaitExit(), 0);
    }
}

// While the show is up the desktop does not go idle; SIGTERM ends it cleanly,
// and then the desktop does.
TEST_F(WaylandShow, HoldsTheDesktopOffGoingIdleUntilATermination) {
    StartShow();
    ASSERT_TRUE(WaitCovered("HEADLESS-1"));
    std::string why;
    const std::unique_ptr<IdleSource> source = OpenWaylandIdleSource(why);
    ASSERT_TRUE(source) << why;
    ASSERT_TRUE(source->Watch(300ms));
    const auto wentIdle = [&] {
        bool lost = false;
        const std::vector<IdleEvent> events = source->Dispatch(lost);
        return std::find(events.begin(), events.end(), IdleEvent::Idle) != events.end();
    };
    EXPECT_FALSE(Eventually(wentIdle, 1500ms)) << "the desktop went idle during the show";
    kill(saver, SIGTERM);
    EXPECT_EQ(WaitExit(), 0);
    EXPECT_TRUE(Eventually(wentIdle, 3s));
}

// sway 1.7 can neither unplug nor disable a headless output, so outputs come
// and go on a sway nested in the headless one: each of its outputs is a window
// there, and killing that window unplugs the output.
TEST_F(WaylandShow, AnOutputPluggedInGetsItsSurfaceAndOneUnpluggedIsLeft) {
    const test::HeadlessSway nested(tree, "", &sway);
    if (!nested.Why().empty()) GTEST_SKIP() << "nested sway: " << nested.Why();
    session = &nested;
    StartShow();
    ASSERT_TRUE(WaitCovered("WL-1"));
    ASSERT_EQ(nested.Run({"swaymsg", "create_output"}), 0);
    EXPECT_TRUE(WaitCovered("WL-2")) << "the new output has no show";
    ASSERT_EQ(sway.Run({"swaymsg", "[title=\"wlroots - WL-2\"] kill"}), 0);
    ASSERT_TRUE(Eventually([&] { return !Grab("WL-2"); }, 3s)) << "the output is still there";
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(Running()) << "the show ended with its output";
    EXPECT_TRUE(WaitCovered("WL-1"));
    ASSERT_EQ(nested.Run({"wtype", "-s", "300", "-k", "Escape"}), 0);
    EXPECT_EQ(WaitExit(), 0);
}

// Idle mode on sway: once the desktop has been idle for the time given, the
// show comes up over it; a key ends that show while idle mode waits for the
// next idle period. The times from idle to the first picture and from the key
// to the show's end are printed.
TEST_F(WaylandShow, IdleModeStartsTheShowAndAKeyEndsIt) {
    StartSaver({folder.Exe(), "--idle", folder.Exe(), "--after", "1"});
    const auto shown = WaitCovered("HEADLESS-1", 15s);
    ASSERT_TRUE(shown) << "no show after the idle time";
    std::cout << "[ timing ] idle mode: first picture " << Ms(*shown - 1s)
              << " ms after the desktop went idle\n";
    const auto typed = Clock::now();
    ASSERT_EQ(sway.Run({"wtype", "-s", "300", "-k", "space"}), 0);
    EXPECT_TRUE(Eventually(
        [&] {
            const auto shot = Grab("HEADLESS-1");
            return shot && !shot->Covered();
        },
        5s))
        << "the show stayed after the key";
    std::cout << "[ timing ] idle mode: show gone " << Ms(Clock::now() - typed - 300ms)
              << " ms after the key\n";
    EXPECT_TRUE(Running()) << "idle mode itself ended with the show";
}

// A compositor that goes away ends the show as a termination does.
TEST_F(WaylandShow, EndsWhenItsCompositorGoes) {
    auto nested = std::make_unique<test::HeadlessSway>(tree, "", &sway);
    if (!nested->Why().empty()) GTEST_SKIP() << "nested sway: " << nested->Why();
    session = nested.get();
    StartShow();
    ASSERT_TRUE(WaitCovered("WL-1"));
    session = &sway;
    nested.reset();
    EXPECT_EQ(WaitExit(), 0);
}

} // namespace
} // namespace orvel
