/*
 * Chooses which idle sources to try from the session's environment variables. FromProcess reads
 * them and treats unset variables as empty. IdleSourceOrder either returns the one forced kind or
 * builds an order from the desktop list and the display variables.
 */
#include "idle/source_choice.h"

#include <cstdlib>

namespace orvel {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Example: with "ubuntu:GNOME" and GNOME, the second entry matches. Neither an empty list nor an
// empty entry matches a non-empty word.
bool ListHas(std::string_view list, std::string_view wanted) {
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (list.substr(0, colon) == wanted) return true;
        // The last entry has no colon; once it is compared, the walk stops.
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return false;
}

constexpr IdleSourceKind kKinds[] = {IdleSourceKind::MutterIdleMonitor, IdleSourceKind::WaylandIdle,
                                     IdleSourceKind::X11ScreenSaver};

} // namespace

SessionEnvironment SessionEnvironment::FromProcess() {
    return {Env("XDG_SESSION_TYPE"), Env("XDG_CURRENT_DESKTOP"), Env("WAYLAND_DISPLAY"),
            Env("DISPLAY"), Env("ORVEL_IDLE_SOURCE")};
}

std::string_view IdleSourceShortName(IdleSourceKind kind) {
    switch (kind) {
    case IdleSourceKind::MutterIdleMonitor:
        return "mutter";
    case IdleSourceKind::WaylandIdle:
        return "wayland";
    case IdleSourceKind::X11ScreenSaver:
        return "x11";
    }
    return "";
}

std::vector<IdleSourceKind> IdleSourceOrder(const SessionEnvironment& env) {
    // A forced name that matches no kind gives an empty order, so no source is tried at all
    // instead of the usual ones.
    if (!env.Forced.empty()) {
        for (IdleSourceKind kind : kKinds)
            if (IdleSourceShortName(kind) == env.Forced) return {kind};
        return {};
    }
    std::vector<IdleSourceKind> order;
    // GNOME's compositor counts its own idle inhibitors and offers no Wayland
    // idle protocol, on Wayland and X11 alike.
    if (ListHas(env.CurrentDesktop, "GNOME")) order.push_back(IdleSourceKind::MutterIdleMonitor);
    // Either variable marks a Wayland session. DISPLAY is looked at only when neither does, so X11
    // is never tried under Wayland.
    const bool wayland = !env.WaylandDisplay.empty() || env.SessionType == "wayland";
    if (wayland)
        order.push_back(IdleSourceKind::WaylandIdle);
    else if (!env.X11Display.empty())
        order.push_back(IdleSourceKind::X11ScreenSaver);
    return order;
}

} // namespace orvel
