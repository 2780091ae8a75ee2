// The back ends this build has, and the choice among them. A new back end is
// a folder beside sdl/ and one row here.

#include <cstdlib>
#include <string_view>

#include "headless/headless_platform.h"
#include "platform/platform.h"
#include "sdl/sdl_platform.h"
#include "sdl/sound_device.h"
#include "wayland/wayland_platform.h"

namespace orvel {
namespace {

struct BackEnd {
    std::string_view name;
    Platform& (*get)();
};

Platform& Headless() {
    static HeadlessPlatform headless;
    return headless;
}

// The first row is the default.
constexpr BackEnd kBackEnds[] = {
    {"sdl", []() -> Platform& { return TheSdlPlatform(); }},
    {"headless", Headless},
};

Platform& Choose() {
    const char* wanted = std::getenv("ORVEL_PLATFORM");
    if (wanted && *wanted)
        for (const BackEnd& row : kBackEnds)
            if (row.name == wanted) return row.get();
    return kBackEnds[0].get();
}

bool EnvIs(const char* name, std::string_view value) {
    const char* text = std::getenv(name);
    return text && value == text;
}

// The show goes on Wayland natively in a Wayland session unless ORVEL_WAYLAND
// is 0 or the show draws into a window lent to it, which is an X11 window.
bool WaylandShowWanted(const Platform& chosen) {
    const char* session = std::getenv("WAYLAND_DISPLAY");
    return &chosen == &TheSdlPlatform() && session && *session && !EnvIs("ORVEL_WAYLAND", "0") &&
           LentScreenSaverWindow() == 0;
}

} // namespace

Platform& ChoosePlatform() {
    static Platform& chosen = Choose();
    InstallPlatform(&chosen);
    return chosen;
}

std::unique_ptr<DisplayServer> OpenPlatform(EventLoop& loop) {
    return ChoosePlatform().OpenDisplay(loop);
}

std::unique_ptr<DisplayServer> OpenShowPlatform(EventLoop& loop) {
    Platform& chosen = ChoosePlatform();
    if (WaylandShowWanted(chosen)) {
        // ORVEL_WAYLAND_ROLE=fullscreen takes toplevels where layer-shell is
        // offered too, so that role can be tried on any compositor.
        static WaylandPlatform wayland(chosen, EnvIs("ORVEL_WAYLAND_ROLE", "fullscreen"));
        // Decided before any thread starts, as the X11 path's display does.
        SilenceAudioWithoutDevice();
        if (auto display = wayland.OpenDisplay(loop)) {
            InstallPlatform(&wayland);
            return display;
        }
    }
    // Without what the show needs, XWayland serves.
    return chosen.OpenDisplay(loop);
}

} // namespace orvel
