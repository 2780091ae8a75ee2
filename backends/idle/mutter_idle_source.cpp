// Idle on GNOME: the compositor's idle monitor on the session bus. A watch
// belongs to the connection that added it, so the source keeps its own
// connection for as long as it watches. The idle watch fires at each idle
// period; a user-active watch, added once idle, fires once at the next touch.

#include "idle/desktop_idle_sources.h"

#include <systemd/sd-bus.h>

namespace orvel {
namespace {

constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";

class MutterIdleSource final : public IdleSource {
  public:
    explicit MutterIdleSource(sd_bus* bus) : FBus(bus) {
        sd_bus_match_signal(FBus, &FMatch, kService, kPath, kInterface, "WatchFired", &Fired, this);
    }
    ~MutterIdleSource() override {
        sd_bus_slot_unref(FMatch);
        sd_bus_flush_close_unref(FBus);
    }

    std::string Name() const override { return "gnome (org.gnome.Mutter.IdleMonitor)"; }

    bool Watch(std::chrono::milliseconds timeout) override {
        return AddWatch("AddIdleWatch", uint64_t(timeout.count()), FIdleWatch);
    }

    int Descriptor() const override { return sd_bus_get_fd(FBus); }

    std::vector<IdleEvent> Dispatch(bool& lost) override {
        FEvents.clear();
        int r;
        while ((r = sd_bus_process(FBus, nullptr)) > 0) {
        }
        if (r < 0) lost = true;
        return FEvents;
    }

  private:
    bool AddWatch(const char* method, uint64_t interval, uint32_t& id) {
        sd_bus_message* reply = nullptr;
        const int r = interval ? sd_bus_call_method(FBus, kService, kPath, kInterface, method,
                                                    nullptr, &reply, "t", interval)
                               : sd_bus_call_method(FBus, kService, kPath, kInterface, method,
                                                    nullptr, &reply, nullptr);
        const bool ok = r >= 0 && sd_bus_message_read(reply, "u", &id) >= 0;
        sd_bus_message_unref(reply);
        return ok;
    }

    static int Fired(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<MutterIdleSource*>(data);
        uint32_t id = 0;
        if (sd_bus_message_read(message, "u", &id) < 0) return 0;
        if (id == self->FIdleWatch) {
            self->FEvents.push_back(IdleEvent::Idle);
            // The active watch is called from inside the bus's processing: it
            // is an ordinary method call, answered before the next signal.
            self->AddWatch("AddUserActiveWatch", 0, self->FActiveWatch);
        } else if (id == self->FActiveWatch && id != 0) {
            self->FActiveWatch = 0;
            self->FEvents.push_back(IdleEvent::Active);
        }
        return 0;
    }

    sd_bus* FBus;
    sd_bus_slot* FMatch = nullptr;
    uint32_t FIdleWatch = 0;
    uint32_t FActiveWatch = 0;
    std::vector<IdleEvent> FEvents;
};

} // namespace

std::unique_ptr<IdleSource> OpenMutterIdleSource(std::string& why) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        why = "no session bus";
        return nullptr;
    }
    if (!BusNameHasOwner(bus, kService)) {
        sd_bus_flush_close_unref(bus);
        why = "nobody owns org.gnome.Mutter.IdleMonitor on the session bus";
        return nullptr;
    }
    return std::make_unique<MutterIdleSource>(bus);
}

} // namespace orvel
