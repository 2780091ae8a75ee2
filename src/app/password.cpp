#include "app/password.h"

#include <string>

#include "app/startup.h"
#include "config/registry.h"
#include "os/dynamic_library.h"
#include "os/paths.h"
#include "platform/cursor.h"

namespace orvel {
namespace {

std::unique_ptr<DynamicLibrary> LoadSystemLibrary(const char* fileName) {
    const std::string path = WithTrailingSeparator(SystemDirectory()) + fileName;
    // Loading reads the file: a pipe put in its place must not hold the show open.
    if (!FileExists(path)) return nullptr;
    return DynamicLibrary::Load(path);
}

// Asks the verify entry; true when the show may end.
bool AskPassword(HWND window) {
    auto library = LoadSystemLibrary(kVerifyLibrary);
    if (!library) return true;
    auto verify = library->EntryAs<TVerifyScreenSavePwd>(kVerifyEntry);
    if (!verify) return true;
    return (verify(window) & 0xFF) != 0; // a 32-bit Boolean of which only the low byte counts
}

} // namespace

bool SaverPasswordInForce() {
    const std::optional<std::uint32_t> use =
        Registry::CurrentUser().ReadDword("Control Panel\\desktop", "ScreenSaveUsePassword");
    return use && *use != 0;
}

bool VerifySaverPassword(HWND window, bool toggleCursor) {
    try {
        if (!SaverPasswordInForce()) return true;
    } catch (...) {
        return true;
    }
    if (toggleCursor) ShowCursor(true);
    bool result = true;
    try {
        result = AskPassword(window);
    } catch (...) {
        result = true;
    }
    if (toggleCursor) ShowCursor(false);
    return result;
}

std::int32_t ChangeSaverPassword() {
    return ChangeSaverPassword(ParentWindow);
}

std::int32_t ChangeSaverPassword(HWND owner) {
    std::int32_t result = -1;
    try {
        auto library = LoadSystemLibrary(kChangeLibrary);
        if (!library) return -1;
        if (auto change = library->EntryAs<TPwdChangePasswordA>(kChangeEntry))
            result = change("SCRSAVE", owner, 0, 0);
    } catch (...) {
    }
    return result;
}

} // namespace orvel
