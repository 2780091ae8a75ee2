#pragma once
// The keys of the "Set" and "Caption" sections as one table: each row names
// its section, its key (spelled exactly as the field, "StetchImage" and all),
// its type and the field it fills. Reading, the inspector's output and the
// writer walk this table instead of spelling sixty keys out again. The
// defaults are those of a default-constructed TSaverSetting.
//
// Rows are in the order the saver reads the keys at start-up.

#include "settings/saver_setting.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace orvel {

enum class SettingType { Boolean, Byte, Integer, Colour, Text };

using SettingField = std::variant<bool TSaverSetting::*, std::uint8_t TSaverSetting::*,
                                  std::int32_t TSaverSetting::*, std::string TSaverSetting::*>;

struct SettingKey {
    std::string_view Section;
    std::string_view Key;
    SettingType Type;
    SettingField Field;
    std::uint8_t Highest = 0; // a Byte key's highest choice; others read as 0
};

#define ORVEL_KEY(section, name, type)                                                             \
    SettingKey {                                                                                   \
        section, #name, SettingType::type, &TSaverSetting::name                                    \
    }
#define ORVEL_CHOICE(section, name, highest)                                                       \
    SettingKey {                                                                                   \
        section, #name, SettingType::Byte, &TSaverSetting::name, highest                           \
    }

inline constexpr std::array kSettingKeys{
    ORVEL_KEY("Set", StetchImage, Boolean),
    ORVEL_KEY("Set", RandomImage, Boolean),
    ORVEL_KEY("Set", AllowReverseTransition, Boolean),
    ORVEL_KEY("Set", ClearOldImage, Boolean),
    ORVEL_KEY("Set", PlayMusic, Boolean),
    ORVEL_KEY("Set", RandomMusic, Boolean),
    ORVEL_KEY("Set", LoopMusic, Boolean),
    ORVEL_KEY("Set", ImageInterval, Integer),
    ORVEL_KEY("Set", BackgroundColor, Colour),
    ORVEL_KEY("Set", EffectSpeed, Integer),
    ORVEL_KEY("Set", PicturePath, Text),
    ORVEL_KEY("Set", MusicPath, Text),
    ORVEL_KEY("Set", Author, Text),
    ORVEL_KEY("Set", Website, Text),
    ORVEL_CHOICE("Caption", Position, 5),
    ORVEL_KEY("Caption", ForceHide, Boolean),
    ORVEL_KEY("Caption", X, Integer),
    ORVEL_KEY("Caption", Y, Integer),
    ORVEL_KEY("Caption", IncludeFilename, Boolean),
    ORVEL_KEY("Caption", Filepath, Boolean),
    ORVEL_KEY("Caption", FileExt, Boolean),
    ORVEL_KEY("Caption", IncludeAdditionalText, Boolean),
    ORVEL_KEY("Caption", AddtionalText, Text),
    ORVEL_KEY("Caption", FontName, Text),
    ORVEL_KEY("Caption", FontSize, Integer),
    ORVEL_KEY("Caption", FontColor, Colour),
    ORVEL_KEY("Caption", FontBold, Boolean),
    ORVEL_KEY("Caption", FontItalic, Boolean),
    ORVEL_KEY("Caption", FontUnderline, Boolean),
    ORVEL_KEY("Caption", FontStrikeout, Boolean),
    ORVEL_KEY("Set", MouseMove, Boolean),
    ORVEL_KEY("Set", MousePress, Boolean),
    ORVEL_KEY("Set", KeyboardPress, Boolean),
    ORVEL_KEY("Set", ShowCursor, Boolean),
    ORVEL_KEY("Set", FlashRandom, Boolean),
    ORVEL_KEY("Set", FlashMute, Boolean),
    ORVEL_KEY("Set", FlashSize, Integer),
    ORVEL_KEY("Set", FlashQuality, Integer),
    ORVEL_KEY("Set", FlashColor, Integer),
    ORVEL_KEY("Set", FlashStopTime, Integer),
    ORVEL_KEY("Set", FlashDownloadTime, Integer),
    ORVEL_KEY("Set", FlashPreview, Boolean),
    ORVEL_KEY("Set", VideoRandom, Boolean),
    ORVEL_KEY("Set", VideoMute, Boolean),
    ORVEL_KEY("Set", VideoSize, Integer),
    ORVEL_KEY("Set", VideoDownloadTime, Integer),
    ORVEL_KEY("Set", VideoShowStatus, Boolean),
    ORVEL_KEY("Set", VideoPreview, Boolean),
    ORVEL_KEY("Set", WebRandom, Boolean),
    ORVEL_KEY("Set", WebImage, Boolean),
    ORVEL_KEY("Set", WebSound, Boolean),
    ORVEL_KEY("Set", WebVideo, Boolean),
    ORVEL_KEY("Set", WebScript, Boolean),
    ORVEL_KEY("Set", WebActiveX, Boolean),
    ORVEL_KEY("Set", WebOffline, Boolean),
    ORVEL_KEY("Set", WebHideScrollBar, Boolean),
    ORVEL_KEY("Set", WebFlatBorder, Boolean),
    ORVEL_KEY("Set", WebStopPopup, Boolean),
    ORVEL_KEY("Set", WebInterval, Integer),
    ORVEL_KEY("Set", WebShowStatus, Boolean),
    ORVEL_KEY("Set", ScrName, Text),
    ORVEL_KEY("Set", HideKindroText, Boolean),
    ORVEL_KEY("Set", RandomPosition, Boolean),
};

// Keys of our own, beyond the described ones, read the same way. The
// inspector shows them under "options"; the settings dialog shows them on its
// "More" page, and its OK writes one only when the file holds it already or
// the person changed it there. All are off by default but AutoRotate.
inline constexpr std::array kOptionKeys{
    ORVEL_KEY("Set", AutoRotate, Boolean),     // turn photos upright by their orientation
    ORVEL_KEY("Set", FolderFormats, Boolean),  // folders give every known picture format
    ORVEL_KEY("Set", Subfolders, Boolean),     // folders are walked with their sub-folders
    ORVEL_KEY("Set", WatchFolders, Boolean),   // pictures added to or taken from folders follow
    ORVEL_CHOICE("Set", FolderOrder, 2),       // 0 listing, 1 natural name order, 2 date taken
    ORVEL_CHOICE("Set", ShuffleMode, 2),       // 0 random, 1 each once a round, 2 weighted round
    ORVEL_KEY("Set", PairPortraits, Boolean),  // two portraits side by side on a landscape screen
    ORVEL_KEY("Set", CaptionOutline, Boolean), // dark outline and soft shadow round captions
    ORVEL_KEY("Set", CaptionTokens, Boolean),  // %date%, %ago%, %place% ... in the text
    ORVEL_CHOICE("Set", FillMode, 2),          // 0 fit, 1 crop to fill, 2 fit on a blurred fill
    ORVEL_KEY("Set", PanZoom, Boolean),        // slow drift and zoom between transitions
    ORVEL_KEY("Set", ShowControls, Boolean),   // arrows and space steer the show
    ORVEL_KEY("Set", RemoteControl, Boolean),  // a media-player remote on the session bus
};

#undef ORVEL_KEY
#undef ORVEL_CHOICE

// The row of a key (exact spelling), or nullptr.
const SettingKey* FindSettingKey(std::string_view key);

// A record with every default.
const TSaverSetting& DefaultSetting();

// Reads one key into its field with the field's default from DefaultSetting().
// Only Byte keys are limited: values outside 0..Highest become 0.
void ReadSettingKey(const IniFile& file, const SettingKey& key, TSaverSetting& setting);

// The field's value as the settings file stores it: a Boolean as "1" or "0",
// a number in decimal with "-" when negative, a text unchanged.
std::string SettingValueText(const TSaverSetting& setting, const SettingKey& key);

} // namespace orvel
