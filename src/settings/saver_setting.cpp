/*
 * Holds the process-wide settings state and loads it. LoadSaverData empties the five content
 * lists, locates the settings file and binds one IniFile to its path on the first load only. It
 * then reads the keys before the content sections, so that folder entries of the picture list
 * expand by the keys just read. The path accessors return fields of SaverData.Place, and
 * SettingFile asserts that a load has run.
 */
#include "settings/saver_setting.h"

#include "base/random.h"
#include "config/registry.h"
#include "settings/content_lists.h"
#include "settings/load_steps.h"

#include <cassert>

namespace orvel {

TSaverData SaverData;
TSaverSetting& SaverSetting = SaverData.Setting;

TTransitionSet DefaultTransitions() {
    TTransitionSet styles;
    // The loop starts at 1, so style 0 is never in the default set.
    for (int style = 1; style < kStyleCount; ++style)
        styles.set(std::size_t(style));
    // The swing-ins start disabled, and the settings file can only remove styles.
    for (int style = kFirstSwingStyle; style <= kLastSwingStyle; ++style)
        styles.reset(style);
    return styles;
}

const std::string& SettingsExeFolder() {
    return SaverData.Place.ExeFolder;
}
const std::string& SettingsName() {
    return SaverData.Place.SettingsName;
}
const std::string& SettingsPath() {
    return SaverData.Place.SettingsPath;
}
const std::string& ResourceFolder() {
    return SaverData.Place.ResourceFolder;
}

IniFile& SettingFile() {
    assert(SaverData.SettingFile && "LoadSaverData has not run");
    return *SaverData.SettingFile;
}

void LoadSaverData(TSaverData& data, std::string_view exePath, const Registry& currentUser) {
    TSaverSetting& setting = data.Setting;
    // The lists are emptied first so that a second load does not append to the entries of the
    // first.
    for (TextList* list :
         {&setting.Pictures, &setting.Music, &setting.Flash, &setting.Video, &setting.Web})
        list->clear();
    data.Place = LocateSettingFile(exePath, currentUser);
    // A later load keeps the existing IniFile, still bound to the first load's path, even if Place
    // now names another file.
    if (!data.SettingFile) data.SettingFile = std::make_unique<IniFile>(data.Place.SettingsPath);
    const IniFile& file = *data.SettingFile;
    // One look at the file for the whole load, not one per key.
    const IniFile::Pass pass(file);

    // The keys first: they say how folder entries of the picture list expand.
    ReadSetting(file, setting);
    ReadContentSection(file, "Pictures", setting.Pictures, data.Place, true,
                       FolderScan::Of(setting));
    ReadContentSection(file, "Music", setting.Music, data.Place, false);
    ReadContentSection(file, "Flash", setting.Flash, data.Place, false);
    ReadContentSection(file, "Video", setting.Video, data.Place, false);
    ReadContentSection(file, "Web", setting.Web, data.Place, false);
}

void LoadSaverData() {
    Randomize();
    LoadSaverData(SaverData, ExePath(), Registry::CurrentUser());
}

} // namespace orvel
