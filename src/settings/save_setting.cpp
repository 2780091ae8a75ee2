#include "settings/save_setting.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "settings/setting_table.h"

namespace orvel {
namespace {

// The index of a key's row in the settings table; the table's size when the
// table has no such key. (An index, not a pointer: pointer comparisons are not
// constant expressions in every build.)
constexpr std::size_t Row(std::string_view key) {
    for (std::size_t i = 0; i < kSettingKeys.size(); ++i)
        if (kSettingKeys[i].Key == key) return i;
    return kSettingKeys.size();
}

// The order in which the dialog writes its keys: the picture and music
// options, the caption, then the exit conditions and the options of the
// other saver kinds, which are carried through unchanged.
constexpr std::array kSavedKeys{
    Row("StetchImage"),
    Row("RandomImage"),
    Row("AllowReverseTransition"),
    Row("ClearOldImage"),
    Row("PlayMusic"),
    Row("RandomMusic"),
    Row("LoopMusic"),
    Row("ImageInterval"),
    Row("BackgroundColor"),
    Row("EffectSpeed"),
    Row("PicturePath"),
    Row("MusicPath"),
    Row("ForceHide"),
    Row("Position"),
    Row("X"),
    Row("Y"),
    Row("IncludeFilename"),
    Row("Filepath"),
    Row("FileExt"),
    Row("IncludeAdditionalText"),
    Row("AddtionalText"),
    Row("FontName"),
    Row("FontSize"),
    Row("FontColor"),
    Row("FontBold"),
    Row("FontItalic"),
    Row("FontUnderline"),
    Row("FontStrikeout"),
    Row("MouseMove"),
    Row("MousePress"),
    Row("KeyboardPress"),
    Row("ShowCursor"),
    Row("FlashRandom"),
    Row("FlashMute"),
    Row("FlashSize"),
    Row("FlashQuality"),
    Row("FlashColor"),
    Row("FlashStopTime"),
    Row("FlashDownloadTime"),
    Row("VideoRandom"),
    Row("VideoMute"),
    Row("VideoSize"),
    Row("VideoDownloadTime"),
    Row("VideoShowStatus"),
    Row("VideoPreview"),
    Row("FlashPreview"),
    Row("WebRandom"),
    Row("WebImage"),
    Row("WebSound"),
    Row("WebVideo"),
    Row("WebScript"),
    Row("WebActiveX"),
    Row("WebOffline"),
    Row("WebHideScrollBar"),
    Row("WebFlatBorder"),
    Row("WebStopPopup"),
    Row("WebInterval"),
    Row("WebShowStatus"),
    Row("RandomPosition"),
    Row("ScrName"),
};
static_assert(kSavedKeys.size() == 60);
static_assert(std::ranges::none_of(kSavedKeys,
                                   [](std::size_t row) { return row == kSettingKeys.size(); }),
              "every written key is a row of the settings table");

// Whether the file holds the key, its name compared as the reader compares
// names: without regard to ASCII letter case.
bool Holds(const IniFile& file, const SettingKey& key) {
    bool held = false;
    file.VisitSection(key.Section, [&](const std::string& name) {
        held = held || std::ranges::equal(name, key.Key, [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    });
    return held;
}

// The sixty keys, then the keys of our own that `changed` names or the file
// holds; none of those without `changed`.
std::optional<std::string> Save(const TSaverSetting& setting, IniFile& file,
                                const OptionRows* changed) {
    std::vector<const SettingKey*> rows;
    rows.reserve(kSavedKeys.size() + kOptionKeys.size());
    for (std::size_t index : kSavedKeys)
        rows.push_back(&kSettingKeys[index]);
    if (changed) {
        const IniFile::Pass once(file);
        for (std::size_t i = 0; i < kOptionKeys.size(); ++i)
            if (changed->test(i) || Holds(file, kOptionKeys[i])) rows.push_back(&kOptionKeys[i]);
    }

    // One replacement of the file for all keys, with the result that writing
    // them one by one would give. The edits point into the values.
    std::vector<std::string> values;
    values.reserve(rows.size());
    std::vector<IniDocument::Edit> edits;
    edits.reserve(rows.size());
    for (const SettingKey* row : rows) {
        values.push_back(SettingValueText(setting, *row));
        edits.push_back({row->Section, row->Key, values.back()});
    }
    if (file.WriteStrings(edits) != edits.size()) return "Unable to write to " + file.FileName();
    return std::nullopt;
}

} // namespace

std::optional<std::string> SaveSetting(const TSaverSetting& setting, IniFile& file) {
    return Save(setting, file, nullptr);
}

std::optional<std::string> SaveSetting(const TSaverSetting& setting, IniFile& file,
                                       const OptionRows& changed) {
    return Save(setting, file, &changed);
}

std::optional<std::string> SaveSetting() {
    return SaveSetting(SaverSetting, SettingFile());
}

std::optional<std::string> SaveSetting(const OptionRows& changed) {
    return SaveSetting(SaverSetting, SettingFile(), changed);
}

} // namespace orvel
