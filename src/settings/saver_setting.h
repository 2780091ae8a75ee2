#pragma once
// The settings record, the process-wide settings state and the start-up load.
//
// Everything the saver shows and obeys comes from one INI file beside the
// executable: exe folder + settings name + ".002". LoadSaverData fills the
// state below once per process, before any window exists; afterwards only the
// settings dialog's OK action changes SaverSetting (and writes it back).

#include "config/ini_file.h"
#include "os/paths.h"
#include "transitions/style_numbers.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orvel {

class Registry;

// Colours are 0x00BBGGRR, red in the low byte.
using TSettingColor = std::int32_t;

// The set of enabled transition styles, one bit per style number.
using TTransitionSet = std::bitset<kStyleCount>;

// The styles enabled when the settings file removes none: every style but 0
// and the swing-ins.
TTransitionSet DefaultTransitions();

// One field per settings key, each named letter for letter after its key, in
// the order of the settings table, with the defaults a missing key takes.
struct TSaverSetting {
    TextList Pictures;
    bool StetchImage = false;
    bool RandomImage = true;
    bool AllowReverseTransition = false;
    bool ClearOldImage = false;
    std::int32_t ImageInterval = 3;
    TSettingColor BackgroundColor = 0;
    std::string PicturePath;
    TextList Music;
    bool PlayMusic = true;
    bool RandomMusic = false;
    bool LoopMusic = false;
    std::string MusicPath;
    std::int32_t EffectSpeed = 3;
    TTransitionSet Transitions = DefaultTransitions();
    std::string Author;
    std::string Website;
    bool ForceHide = false;
    std::uint8_t Position = 0; // 0 none, 1..5 caption places
    std::int32_t X = 10;
    std::int32_t Y = 10;
    bool IncludeFilename = true;
    bool Filepath = false;
    bool FileExt = false;
    bool IncludeAdditionalText = true;
    std::string AddtionalText;
    std::string FontName = "MS Sans Serif";
    std::int32_t FontSize = 9;
    TSettingColor FontColor = 16777215;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikeout = false;
    bool MouseMove = false;
    bool MousePress = true;
    bool KeyboardPress = true;
    bool ShowCursor = false;
    TextList Flash;
    bool FlashRandom = false;
    std::int32_t FlashSize = 0;
    std::int32_t FlashQuality = 1;
    std::int32_t FlashColor = 0;
    bool FlashMute = false;
    std::int32_t FlashStopTime = 10;
    std::int32_t FlashDownloadTime = 20;
    bool FlashPreview = true;
    TextList Video;
    bool VideoRandom = false;
    std::int32_t VideoSize = 0;
    bool VideoMute = false;
    std::int32_t VideoDownloadTime = 20;
    bool VideoShowStatus = true;
    bool VideoPreview = false;
    TextList Web;
    bool WebRandom = true;
    bool WebImage = true;
    bool WebSound = true;
    bool WebVideo = true;
    bool WebScript = true;
    bool WebActiveX = true;
    bool WebOffline = false;
    bool WebHideScrollBar = true;
    bool WebFlatBorder = true;
    bool WebStopPopup = true;
    std::int32_t WebInterval = 10;
    bool WebShowStatus = true;
    std::string ScrName = "Screensaver Setting";
    bool HideKindroText = false;
    bool RandomPosition = false;
    // Options of our own, beyond the described keys (kOptionKeys).
    bool AutoRotate = true;
    bool FolderFormats = false;
    bool Subfolders = false;
    bool WatchFolders = false;
    std::uint8_t FolderOrder = 0;
    std::uint8_t ShuffleMode = 0;
    bool PairPortraits = false;
    bool CaptionOutline = false;
    bool CaptionTokens = false;
    std::uint8_t FillMode = 0;
    bool PanZoom = false;
    bool ShowControls = false;
    bool RemoteControl = false;
};

// Where the settings come from. Folders end with "/" (or with the separator
// the registry value already ended with).
struct TSaverPlace {
    std::string ExeFolder;
    std::string SettingsName;   // also names the per-saver registry key
    std::string SettingsPath;   // ExeFolder + SettingsName + ".002"
    std::string ResourceFolder; // may hold "sample/" and "readme.txt"
};

// Everything LoadSaverData fills.
struct TSaverData {
    TSaverPlace Place;
    std::unique_ptr<IniFile> SettingFile; // bound once to Place.SettingsPath
    TSaverSetting Setting;
};

// The process-wide state; SaverSetting is SaverData.Setting.
extern TSaverData SaverData;
extern TSaverSetting& SaverSetting;

const std::string& SettingsExeFolder();
const std::string& SettingsName();
const std::string& SettingsPath();
const std::string& ResourceFolder();
// The settings file accessor; LoadSaverData must have run.
IniFile& SettingFile();

// The start-up load of the process: seeds the generator, then fills SaverData
// for the executable at ExePath() and the current user's registry.
void LoadSaverData();

// The same load into any state, for the executable at `exePath`; it does not
// touch the generator. Tests and tools call this directly.
void LoadSaverData(TSaverData& data, std::string_view exePath, const Registry& currentUser);

} // namespace orvel
