#include "wayland/wayland_platform.h"

#include "wayland/wayland_display.h"

namespace orvel {

std::vector<TRect> WaylandDesktop::Screens() {
    if (WaylandDisplay* display = WaylandDisplay::Current()) return display->Monitors();
    return FInner.Screens();
}

void WaylandDesktop::ShowPointer(bool visible) {
    if (WaylandDisplay* display = WaylandDisplay::Current()) display->SetPointerHidden(!visible);
}

std::unique_ptr<DisplayServer> WaylandPlatform::OpenDisplay(EventLoop& loop) {
    auto display = WaylandDisplay::Open(loop, FPreferFullscreen);
    // Fonts load before the first window rather than at its first caption.
    if (display) Text();
    return display;
}

} // namespace orvel
