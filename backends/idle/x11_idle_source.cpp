// Idle on a plain X server: the MIT-SCREEN-SAVER extension's idle time, the
// time since the last input event or screen-saver reset. The extension sends
// no event for the idle time itself, so the source is asked when the idle
// time could next cross the timeout, and twice a second while idle.

#include "idle/desktop_idle_sources.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>

namespace orvel {
namespace {

class X11IdleSource final : public IdleSource {
  public:
    explicit X11IdleSource(Display* display) : FDisplay(display), FInfo(XScreenSaverAllocInfo()) {}
    ~X11IdleSource() override {
        XFree(FInfo);
        XCloseDisplay(FDisplay);
    }

    std::string Name() const override { return "x11 (MIT-SCREEN-SAVER)"; }

    std::optional<std::chrono::milliseconds> DesktopIdleTime() override {
        int timeout = 0, interval = 0, blanking = 0, exposures = 0;
        XGetScreenSaver(FDisplay, &timeout, &interval, &blanking, &exposures);
        if (timeout <= 0) return std::nullopt;
        return std::chrono::seconds(timeout);
    }

    bool Watch(std::chrono::milliseconds timeout) override {
        FTimeout = timeout.count();
        return true;
    }

    int Descriptor() const override { return -1; }

    int NextCheckMs() const override {
        if (FIdle) return 500;
        const long long left = FTimeout - FLastIdle;
        return int(std::clamp<long long>(left, 20, 60000));
    }

    std::vector<IdleEvent> Dispatch(bool& lost) override {
        lost = false;
        std::vector<IdleEvent> events;
        if (!XScreenSaverQueryInfo(FDisplay, DefaultRootWindow(FDisplay), FInfo)) {
            lost = true;
            return events;
        }
        const long long idle = (long long)FInfo->idle;
        // An idle time smaller than the last one means a touch (or a program's
        // screen-saver reset, which is how X players keep the saver off).
        if (FIdle && idle < FLastIdle) {
            FIdle = false;
            events.push_back(IdleEvent::Active);
        }
        if (!FIdle && idle >= FTimeout) {
            FIdle = true;
            events.push_back(IdleEvent::Idle);
        }
        FLastIdle = idle;
        return events;
    }

  private:
    Display* FDisplay;
    XScreenSaverInfo* FInfo;
    long long FTimeout = 0;
    long long FLastIdle = 0;
    bool FIdle = false;
};

} // namespace

std::unique_ptr<IdleSource> OpenX11IdleSource(std::string& why) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        why = "no X display";
        return nullptr;
    }
    int event = 0, error = 0;
    if (!XScreenSaverQueryExtension(display, &event, &error)) {
        XCloseDisplay(display);
        why = "the X server has no MIT-SCREEN-SAVER extension";
        return nullptr;
    }
    return std::make_unique<X11IdleSource>(display);
}

} // namespace orvel
