#pragma once
// The desktop's own screen-saver password: the saver keeps none of its own but
// asks the system's password libraries, loaded from the system folder only
// when needed. Every failure lets the show end, so nobody is locked in.

#include <cstdint>

#include "platform/desktop.h"

namespace orvel {

// File names and entry points of the system's password services.
inline constexpr const char* kVerifyLibrary = "PASSWORD.CPL";
inline constexpr const char* kVerifyEntry = "VerifyScreenSavePwd";
inline constexpr const char* kChangeLibrary = "MPR.DLL";
inline constexpr const char* kChangeEntry = "PwdChangePasswordA";

// The entries as the libraries export them (C linkage).
using TVerifyScreenSavePwd = std::int32_t (*)(HWND owner);
using TPwdChangePasswordA = std::int32_t (*)(const char* provider, HWND owner, std::uint32_t,
                                             std::uint32_t);

// True when a screen-saver password is in force ("ScreenSaveUsePassword"
// under "Control Panel\desktop" set and not 0). Throws when the registry
// cannot be read.
bool SaverPasswordInForce();

// True when the show may end: no password in force ("ScreenSaveUsePassword"
// under "Control Panel\desktop" absent or 0), or the library or its entry
// missing, or the dialog accepted the password. With toggleCursor the pointer
// is shown for the dialog's time. Main thread; blocks while the dialog is up.
bool VerifySaverPassword(HWND window, bool toggleCursor);

// Opens the system's dialog for a new screen-saver password, owned by the
// start-up's ParentWindow; the dialog's result, or -1 when it was not called.
std::int32_t ChangeSaverPassword();
// The same with an explicit owner window.
std::int32_t ChangeSaverPassword(HWND owner);

} // namespace orvel
