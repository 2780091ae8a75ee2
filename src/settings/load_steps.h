#pragma once
// The steps of LoadSaverData that find and read the settings file.

#include "config/ini_file.h"
#include "settings/saver_setting.h"

#include <string>
#include <string_view>

namespace orvel {

class Registry;

// Where the settings and resources of the executable at `exePath` are. A
// settings name holding "~" (a short alias) becomes the first "*.002" file of
// the exe folder that starts like it; the resource folder comes from the
// per-saver registry key, else the builder's key, else the fixed folders.
TSaverPlace LocateSettingFile(std::string_view exePath, const Registry& currentUser);

// The resource folder used when the registry names none: the installation's
// "share/kindro/Screensaver Pro/" when it exists, else ".../Screensaver/".
std::string FixedResourceFolder();

// Reads the enabled transition styles and every key of the settings table.
void ReadSetting(const IniFile& file, TSaverSetting& setting);

} // namespace orvel
