#pragma once
// The choice of idle source from what the session's environment tells: the
// desktop's own interface first, the display server's next.

#include <string>
#include <string_view>
#include <vector>

namespace orvel {

enum class IdleSourceKind {
    MutterIdleMonitor, // GNOME's compositor, on the session bus
    WaylandIdle,       // ext-idle-notify-v1, else org_kde_kwin_idle
    X11ScreenSaver,    // the X server's MIT-SCREEN-SAVER extension
};

struct SessionEnvironment {
    std::string SessionType;    // XDG_SESSION_TYPE
    std::string CurrentDesktop; // XDG_CURRENT_DESKTOP, a list split by ":"
    std::string WaylandDisplay; // WAYLAND_DISPLAY
    std::string X11Display;     // DISPLAY
    std::string Forced;         // ORVEL_IDLE_SOURCE: one kind's short name

    static SessionEnvironment FromProcess();
};

// The sources worth trying, best first. X11 is left out of a Wayland session:
// the X server there only sees input given to X programs.
std::vector<IdleSourceKind> IdleSourceOrder(const SessionEnvironment& env);

// "mutter", "wayland", "x11": the short name ORVEL_IDLE_SOURCE takes.
std::string_view IdleSourceShortName(IdleSourceKind kind);

} // namespace orvel
