#pragma once
// The settings writer: the options the settings dialog owns go back to the
// settings file, key by key, in a fixed order. Everything else in the file
// (the "Transitions" and content sections, Author, Website, HideKindroText,
// keys the saver does not know, comments, line ends) stays as it was.

#include "settings/saver_setting.h"
#include "settings/setting_table.h"

#include <bitset>
#include <optional>
#include <string>

namespace orvel {

// Writes the sixty keys from `setting` through `file`: Booleans as "1"/"0",
// numbers in decimal, texts unchanged. All keys reach the disk in one
// replacement of the file; the first key that cannot be written stops the
// writing there (the keys before it are written) and gives "Unable to write
// to <settings path>".
std::optional<std::string> SaveSetting(const TSaverSetting& setting, IniFile& file);

// Keys of our own, by their row in kOptionKeys.
using OptionRows = std::bitset<kOptionKeys.size()>;

// The sixty keys, then each key of our own that the file already holds or
// that `changed` names, in the same one replacement: a file never gains a key
// of our own that nobody asked for. Without `changed`, the sixty alone.
std::optional<std::string> SaveSetting(const TSaverSetting& setting, IniFile& file,
                                       const OptionRows& changed);

// The same for the process-wide SaverSetting and SettingFile.
std::optional<std::string> SaveSetting();
std::optional<std::string> SaveSetting(const OptionRows& changed);

} // namespace orvel
