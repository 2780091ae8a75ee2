// The choice among this folder's sources, in the order the session's
// environment gave (IdleSourceOrder).

#include "idle/desktop_idle_sources.h"

namespace orvel {

// Tries each kind in the given order and returns the first source that opens; each failure adds
// the kind's short name, a colon and its reason to tried, and nullptr comes back when every kind
// failed or the order is empty.
std::unique_ptr<IdleSource> OpenIdleSource(const std::vector<IdleSourceKind>& order,
                                           std::vector<std::string>& tried) {
    for (IdleSourceKind kind : order) {
        std::string why;
        std::unique_ptr<IdleSource> source;
        switch (kind) {
        case IdleSourceKind::MutterIdleMonitor:
            source = OpenMutterIdleSource(why);
            break;
        case IdleSourceKind::WaylandIdle:
            source = OpenWaylandIdleSource(why);
            break;
        case IdleSourceKind::X11ScreenSaver:
            source = OpenX11IdleSource(why);
            break;
        }
        if (source) return source;
        tried.push_back(std::string(IdleSourceShortName(kind)) + ": " + why);
    }
    return nullptr;
}

} // namespace orvel
