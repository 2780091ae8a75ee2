/*
 * Finds the settings file, the resource folder and the enabled options for the running executable.
 * LocateSettingFile derives names from the exe path and the current user's registry, falling back
 * to FixedResourceFolder. ReadSetting then fills a TSaverSetting from the file's transition
 * section and the two key tables.
 */
#include "settings/load_steps.h"

#include "base/number_text.h"
#include "config/registry.h"
#include "os/paths.h"
#include "settings/setting_table.h"
#include "transitions/style_numbers.h"

namespace orvel {

namespace {

constexpr std::string_view kSettingsExtension = ".002";
constexpr std::string_view kVendorKey = "\\Software\\Strandwick\\";
constexpr std::string_view kBuilderKey = "\\Software\\Strandwick\\OrvelPro";

#ifndef ORVEL_INSTALL_PREFIX
#define ORVEL_INSTALL_PREFIX "/usr/local"
#endif

} // namespace

std::string FixedResourceFolder() {
    const std::string root = std::string(ORVEL_INSTALL_PREFIX) + "/share/kindro/";
    const std::string pro = root + "Screensaver Pro/";
    return FolderExists(pro) ? pro : root + "Screensaver/";
}

TSaverPlace LocateSettingFile(std::string_view exePath, const Registry& currentUser) {
    TSaverPlace place;
    place.ExeFolder = FolderOf(exePath);
    place.SettingsName = ExeBaseName(exePath);

    // A short alias such as HOLIDA~1 stands for the long name it was cut from.
    if (const std::size_t tilde = place.SettingsName.find('~'); tilde != std::string::npos) {
        TextList matches;
        // For "HOLIDA~1" the pattern is "HOLIDA*.002"; when nothing matches, the alias stays as
        // the name.
        FindFiles(place.ExeFolder, place.SettingsName.substr(0, tilde) + "*.002", matches, false);
        if (!matches.empty()) place.SettingsName = matches.front();
    }
    place.SettingsPath = place.ExeFolder + place.SettingsName + std::string(kSettingsExtension);

    const std::string saverKey = std::string(kVendorKey) + place.SettingsName;
    // The per-saver key is checked before the builder's key. Its default value names the folder,
    // and a separator is appended to it.
    if (currentUser.KeyExists(saverKey))
        place.ResourceFolder = currentUser.ReadString(saverKey, "").value_or("") + kPathSeparator;
    else if (currentUser.KeyExists(kBuilderKey))
        place.ResourceFolder =
            currentUser.ReadString(kBuilderKey, "").value_or("") + kPathSeparator;
    // A missing or empty value leaves only a separator, which is shorter than 3 characters, so the
    // fixed folders are used.
    if (place.ResourceFolder.size() < 3) place.ResourceFolder = FixedResourceFolder();
    return place;
}

void ReadSetting(const IniFile& file, TSaverSetting& setting) {
    // A key of "Transitions" names 3 x style (+0..2); a false value removes that style.
    setting.Transitions = DefaultTransitions();
    file.VisitSection("Transitions", [&](const std::string& key) {
        // A true value keeps the style. Keys 6, 7 and 8 all map to style 2, so setting any one of
        // them false removes that style.
        if (file.ReadBool("Transitions", key, false)) return;
        const auto number = ParseIniInteger(key);
        if (!number) return;
        const std::int32_t style = *number / 3;
        if (style >= 0 && style < kStyleCount) setting.Transitions.reset(std::size_t(style));
    });
    for (const SettingKey& key : kSettingKeys)
        ReadSettingKey(file, key, setting);
    for (const SettingKey& key : kOptionKeys)
        ReadSettingKey(file, key, setting);
}

} // namespace orvel
