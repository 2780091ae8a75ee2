// The session's lock and idle inhibitors on D-Bus: logind's LockedHint on the
// system bus, GNOME's screen shield and session manager on the session bus.
// A service that does not run answers nothing, which reads as "no".

#include "idle/desktop_idle_sources.h"

#include <systemd/sd-bus.h>

#include <string>

namespace orvel {
namespace {

// GNOME's inhibit flag for "idle": a program holds the session from going idle.
constexpr unsigned kInhibitIdle = 8;

class DbusSessionState final : public SessionState {
  public:
    DbusSessionState() {
        sd_bus_open_system(&FSystem);
        sd_bus_open_user(&FUser);
        FSessionPath = LogindSessionPath();
    }
    ~DbusSessionState() override {
        sd_bus_flush_close_unref(FSystem);
        sd_bus_flush_close_unref(FUser);
    }

    bool Locked() override {
        int locked = 0;
        if (FSystem && !FSessionPath.empty() &&
            sd_bus_get_property_trivial(FSystem, "org.freedesktop.login1", FSessionPath.c_str(),
                                        "org.freedesktop.login1.Session", "LockedHint", nullptr,
                                        'b', &locked) >= 0 &&
            locked)
            return true;
        return AskBool("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver",
                       "GetActive", nullptr);
    }

    bool Inhibited() override {
        return AskBool("org.gnome.SessionManager", "/org/gnome/SessionManager",
                       "org.gnome.SessionManager", "IsInhibited", "u", kInhibitIdle);
    }

    std::string Describe() override {
        std::string text = FSessionPath.empty() ? "logind: no session" : "logind: " + FSessionPath;
        text += Answers("org.gnome.SessionManager") ? "; GNOME session manager" : "";
        text += Answers("org.gnome.ScreenSaver") ? "; GNOME screen shield" : "";
        return text;
    }

  private:
    std::string LogindSessionPath() {
        if (!FSystem) return "";
        sd_bus_message* reply = nullptr;
        const char* path = nullptr;
        std::string result;
        // The session this process belongs to; a service of the user manager
        // belongs to none, and then the user's display session answers.
        if (sd_bus_call_method(FSystem, "org.freedesktop.login1", "/org/freedesktop/login1",
                               "org.freedesktop.login1.Manager", "GetSession", nullptr, &reply, "s",
                               "auto") >= 0 &&
            sd_bus_message_read(reply, "o", &path) >= 0) {
            result = path;
        } else {
            reply = sd_bus_message_unref(reply);
            if (sd_bus_get_property(
                    FSystem, "org.freedesktop.login1", "/org/freedesktop/login1/user/self",
                    "org.freedesktop.login1.User", "Display", nullptr, &reply, "(so)") >= 0 &&
                sd_bus_message_read(reply, "(so)", nullptr, &path) >= 0 && path &&
                std::string(path) != "/")
                result = path;
        }
        sd_bus_message_unref(reply);
        return result;
    }

    bool Answers(const char* name) { return FUser && BusNameHasOwner(FUser, name); }

    // A method answering one boolean, called only when its service runs: a
    // call to a name nobody owns could start it through D-Bus activation.
    bool AskBool(const char* service, const char* path, const char* interface, const char* method,
                 const char* signature, unsigned argument = 0) {
        if (!FUser || !BusNameHasOwner(FUser, service)) return false;
        sd_bus_message* reply = nullptr;
        int value = 0;
        const int r = signature ? sd_bus_call_method(FUser, service, path, interface, method,
                                                     nullptr, &reply, signature, argument)
                                : sd_bus_call_method(FUser, service, path, interface, method,
                                                     nullptr, &reply, nullptr);
        if (r >= 0) sd_bus_message_read(reply, "b", &value);
        sd_bus_message_unref(reply);
        return value;
    }

    sd_bus* FSystem = nullptr;
    sd_bus* FUser = nullptr;
    std::string FSessionPath;
};

} // namespace

bool BusNameHasOwner(sd_bus* bus, const char* name) {
    sd_bus_message* reply = nullptr;
    int has = 0;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply, "s", name) >= 0)
        sd_bus_message_read(reply, "b", &has);
    sd_bus_message_unref(reply);
    return has;
}

std::unique_ptr<SessionState> OpenSessionState() {
    return std::make_unique<DbusSessionState>();
}

} // namespace orvel
