#include "platform/platform.h"

#include <atomic>

#include "platform/headless_desktop.h"

namespace orvel {
namespace {

// Read by picture workers, written only before they exist.
std::atomic<Platform*> installed{nullptr};

// Serves while no back end is installed: no display, block text, no
// container formats, a desktop that only remembers.
class NullPlatform final : public Platform {
  public:
    std::unique_ptr<DisplayServer> OpenDisplay(EventLoop&) override { return nullptr; }
    Desktop& GetDesktop() override { return FDesktop; }

  private:
    HeadlessDesktop FDesktop;
};

Platform& Fallback() {
    static NullPlatform null;
    return null;
}

} // namespace

Platform& InstalledPlatform() {
    Platform* platform = installed.load();
    return platform ? *platform : Fallback();
}

Platform* InstallPlatform(Platform* platform) {
    InstallTextSource(platform);
    PictureFormats::InstallContainer(platform);
    return installed.exchange(platform);
}

HWND GetForegroundWindow() {
    return InstalledPlatform().GetDesktop().GetForegroundWindow();
}

void SetForegroundWindow(HWND window) {
    InstalledPlatform().GetDesktop().SetForegroundWindow(window);
}

void SetScreenSaverRunning(bool running) {
    InstalledPlatform().GetDesktop().SetScreenSaverRunning(running);
}

HWND LentScreenSaverWindow() {
    return InstalledPlatform().GetDesktop().LentScreenSaverWindow();
}

} // namespace orvel
