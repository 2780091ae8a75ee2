#include "platform/platform.h"

#include <atomic>

#include "platform/headless_platform.h"

namespace orvel {
namespace {

// Read by picture workers, written only before they exist.
std::atomic<Platform*> installed{nullptr};

Platform& Fallback() {
    static HeadlessPlatform headless;
    return headless;
}

} // namespace

DecodeResult Platform::DecodeContainer(FileBytes, std::string_view) {
    return {nullptr, LoadError::UnknownFormat};
}

Platform& InstalledPlatform() {
    Platform* platform = installed.load();
    return platform ? *platform : Fallback();
}

Platform* InstallPlatform(Platform* platform) {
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
