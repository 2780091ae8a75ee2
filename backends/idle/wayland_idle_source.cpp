// Idle on a Wayland compositor through its idle protocol: ext-idle-notify-v1
// where offered, else org_kde_kwin_idle (sway 1.7 has only that one). The
// compositor already leaves out periods a client inhibits (idle-inhibit), so
// the source never reports itself held off.

#include "idle/desktop_idle_sources.h"

#include "ext-idle-notify-v1-client.h"
#include "kde-idle-client.h"

#include <wayland-client.h>

#include <poll.h>

#include <cstring>

namespace orvel {
namespace {

// Reports idle and active through whichever idle protocol the compositor offered, preferring
// ext-idle-notify-v1 when both were bound; the listener callbacks only append to FEvents, which
// each Dispatch clears and returns.
class WaylandIdleSource final : public IdleSource {
  public:
    WaylandIdleSource(wl_display* display) : FDisplay(display) {
        FRegistry = wl_display_get_registry(display);
        wl_registry_add_listener(FRegistry, &kRegistryListener, this);
        // The roundtrip makes the compositor announce its globals now, so Global has bound the
        // seat and the notifiers before Usable is asked.
        wl_display_roundtrip(display);
    }
    // Watch objects go before the globals they came from, and the display connection, which this
    // source owns, goes last.
    ~WaylandIdleSource() override {
        if (FExtNotification) ext_idle_notification_v1_destroy(FExtNotification);
        if (FKdeTimeout) org_kde_kwin_idle_timeout_release(FKdeTimeout);
        if (FExtNotifier) ext_idle_notifier_v1_destroy(FExtNotifier);
        if (FKdeIdle) org_kde_kwin_idle_destroy(FKdeIdle);
        if (FSeat) wl_seat_destroy(FSeat);
        wl_registry_destroy(FRegistry);
        wl_display_disconnect(FDisplay);
    }

    bool Usable() const { return FSeat && (FExtNotifier || FKdeIdle); }

    std::string Name() const override {
        return FExtNotifier ? "wayland (ext-idle-notify-v1)" : "wayland (org_kde_kwin_idle)";
    }

    bool Watch(std::chrono::milliseconds timeout) override {
        // The timeout is cut to 32 bits of milliseconds, the width both protocols take.
        const auto ms = uint32_t(timeout.count());
        if (FExtNotifier) {
            FExtNotification = ext_idle_notifier_v1_get_idle_notification(FExtNotifier, ms, FSeat);
            ext_idle_notification_v1_add_listener(FExtNotification, &kExtListener, this);
        } else {
            FKdeTimeout = org_kde_kwin_idle_get_idle_timeout(FKdeIdle, FSeat, ms);
            org_kde_kwin_idle_timeout_add_listener(FKdeTimeout, &kKdeListener, this);
        }
        // Flushing sends the request now; false when the connection could not write.
        return wl_display_flush(FDisplay) >= 0;
    }

    int Descriptor() const override { return wl_display_get_fd(FDisplay); }

    std::vector<IdleEvent> Dispatch(bool& lost) override {
        FEvents.clear();
        // Reads what is waiting without blocking, then runs the handlers.
        while (wl_display_prepare_read(FDisplay) != 0)
            wl_display_dispatch_pending(FDisplay);
        // prepare_read succeeds only once no events are pending, which the loop above dispatches;
        // the flush then sends any requests those handlers made before reading.
        wl_display_flush(FDisplay);
        pollfd p{wl_display_get_fd(FDisplay), POLLIN, 0};
        // A zero timeout keeps the poll from blocking; every successful prepare_read must be
        // matched by either a read or a cancel.
        if (poll(&p, 1, 0) > 0)
            lost = wl_display_read_events(FDisplay) < 0;
        else
            wl_display_cancel_read(FDisplay);
        if (wl_display_dispatch_pending(FDisplay) < 0) lost = true;
        // A hang-up or error on the descriptor marks the connection lost even when the read itself
        // reported nothing.
        if (p.revents & (POLLHUP | POLLERR)) lost = true;
        return FEvents;
    }

  private:
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version) {
        auto* self = static_cast<WaylandIdleSource*>(data);
        // Only the first seat announced is bound, and each global is bound at version 1.
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->FSeat)
            self->FSeat =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
            self->FExtNotifier = static_cast<ext_idle_notifier_v1*>(
                wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
            self->FKdeIdle = static_cast<org_kde_kwin_idle*>(
                wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
    static void GlobalRemove(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener kRegistryListener{Global, GlobalRemove};

    // The shared step of every listener: the event lands in the list the current Dispatch returns.
    static void Push(void* data, IdleEvent event) {
        static_cast<WaylandIdleSource*>(data)->FEvents.push_back(event);
    }
    // The first callback is the idle event and the second the resume, so Idle and Active follow
    // that order in both listeners.
    static constexpr ext_idle_notification_v1_listener kExtListener{
        [](void* data, ext_idle_notification_v1*) { Push(data, IdleEvent::Idle); },
        [](void* data, ext_idle_notification_v1*) { Push(data, IdleEvent::Active); }};
    static constexpr org_kde_kwin_idle_timeout_listener kKdeListener{
        [](void* data, org_kde_kwin_idle_timeout*) { Push(data, IdleEvent::Idle); },
        [](void* data, org_kde_kwin_idle_timeout*) { Push(data, IdleEvent::Active); }};

    wl_display* FDisplay;
    wl_registry* FRegistry = nullptr;
    wl_seat* FSeat = nullptr;
    ext_idle_notifier_v1* FExtNotifier = nullptr;
    org_kde_kwin_idle* FKdeIdle = nullptr;
    ext_idle_notification_v1* FExtNotification = nullptr;
    org_kde_kwin_idle_timeout* FKdeTimeout = nullptr;
    std::vector<IdleEvent> FEvents;
};

} // namespace

// A null name connects to the display the environment names, as wl_display_connect does.
std::unique_ptr<IdleSource> OpenWaylandIdleSource(std::string& why) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        why = "no Wayland display";
        return nullptr;
    }
    auto source = std::make_unique<WaylandIdleSource>(display);
    // Returning without the source destroys it, which disconnects the display.
    if (!source->Usable()) {
        why = "the compositor offers neither ext-idle-notify-v1 nor org_kde_kwin_idle";
        return nullptr;
    }
    return source;
}

} // namespace orvel
