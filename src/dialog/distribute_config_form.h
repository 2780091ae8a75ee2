#pragma once

#include <FL/Fl_Double_Window.H>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/save_setting.h"
#include "settings/saver_setting.h"

class Fl_Button;
class Fl_Choice;
class Fl_Group;
class Fl_Tabs;
class Fl_Text_Buffer;
class Fl_Text_Display;

namespace orvel {

class ColorComboBox;
class FlatCheck;
class FlatGroupBox;
class FormLabel;
class IntSpinEdit;
class BevelPanel;

// The settings dialog: the options a user may change without the authoring
// tool (picture size and order, background, interval, speed, music, caption,
// exit conditions), the read-me text and the About page, and a page "More"
// with the options of our own. Values pass from the settings record into the
// controls when it is shown and back only on OK.
class TDistributeConfigForm : public Fl_Double_Window {
  public:
    // Writes the record to the settings file, with the options of our own the
    // person changed on the "More" page; the error text when it failed.
    using SaveFunction = std::function<std::optional<std::string>(const OptionRows& changed)>;

    // Works on `setting`; reads "readme.txt" from `resourceFolder`.
    TDistributeConfigForm(TSaverSetting& setting, std::string resourceFolder, SaveFunction save);
    // Works on the process-wide record and settings file.
    TDistributeConfigForm();
    ~TDistributeConfigForm() override;

    // Runs FormShow on the way from hidden to shown.
    void show() override;
    int handle(int event) override;

    // Handlers, under the names the form's design gives them.
    void FormShow();
    void ShowCursorCheckClick();
    void _BtnOKClick();
    void Button1Click();
    void _TextWebsiteClick(const FormLabel& link);

    // What the dialog does outside itself; tests put stand-ins here.
    std::function<void(const std::string& message)> ShowError;
    std::function<void(std::string_view text)> OpenLinkText;

    // The controls, under their design names.
    BevelPanel* TitlePanel = nullptr;
    Fl_Tabs* PageControl1 = nullptr;
    Fl_Group* TabSheet1 = nullptr;
    Fl_Group* TabSheet4 = nullptr;
    Fl_Group* TabSheet2 = nullptr;
    Fl_Group* TabSheet3 = nullptr;
    Fl_Button* _BtnOK = nullptr;
    Fl_Button* Button1 = nullptr;
    FlatGroupBox* FlatGroupBox5 = nullptr;
    FormLabel* Label5 = nullptr;
    ColorComboBox* BackcolorCb = nullptr;
    FormLabel* Label6 = nullptr;
    IntSpinEdit* IntervalEdit = nullptr;
    FormLabel* Label7 = nullptr;
    IntSpinEdit* SpeedEdit = nullptr;
    FlatGroupBox* FlatGroupBox1 = nullptr;
    FlatCheck* OriginalRadio = nullptr;
    FlatCheck* StretchRadio = nullptr;
    FlatGroupBox* FlatGroupBox2 = nullptr;
    FlatCheck* NormalizeRadio = nullptr;
    FlatCheck* RandomizeRadio = nullptr;
    FlatCheck* PlayMusicCheck = nullptr;
    FlatCheck* CaptionCheck = nullptr;
    FlatGroupBox* FlatGroupBox6 = nullptr;
    FlatCheck* MouseMoveCheck = nullptr;
    FlatCheck* MousePressCheck = nullptr;
    FlatCheck* KeyboardCheck = nullptr;
    FlatCheck* ShowCursorCheck = nullptr;
    FormLabel* AlertLabel = nullptr;
    Fl_Text_Display* Memo1 = nullptr;
    Fl_Group* GroupBox1 = nullptr;
    FormLabel* Label2 = nullptr;
    FormLabel* AuthorLabel = nullptr;
    FormLabel* Label1 = nullptr;
    FormLabel* WebsiteLabel = nullptr;
    FormLabel* _Textkindro = nullptr;
    FormLabel* _TextWebsite = nullptr;

    // The "More" page: one control for each key of our own.
    Fl_Group* MoreSheet = nullptr;
    FlatGroupBox* FoldersGroup = nullptr;
    FlatCheck* FolderFormatsCheck = nullptr;
    FlatCheck* SubfoldersCheck = nullptr;
    FlatCheck* WatchFoldersCheck = nullptr;
    FormLabel* FolderOrderLabel = nullptr;
    Fl_Choice* FolderOrderCombo = nullptr;
    FlatGroupBox* PicturesGroup = nullptr;
    FlatCheck* AutoRotateCheck = nullptr;
    FlatCheck* PairPortraitsCheck = nullptr;
    FormLabel* ShuffleModeLabel = nullptr;
    Fl_Choice* ShuffleModeCombo = nullptr;
    FormLabel* FillModeLabel = nullptr;
    Fl_Choice* FillModeCombo = nullptr;
    FlatGroupBox* CaptionGroup = nullptr;
    FlatCheck* CaptionOutlineCheck = nullptr;
    FlatCheck* CaptionTokensCheck = nullptr;
    FlatGroupBox* ShowGroup = nullptr;
    FlatCheck* PanZoomCheck = nullptr;
    FlatCheck* ShowControlsCheck = nullptr;
    FlatCheck* RemoteControlCheck = nullptr;

    // The control of a key of our own (exact spelling), or nullptr.
    Fl_Widget* OptionControl(std::string_view key) const;

  private:
    // Two radio buttons showing one Boolean: `on` is selected for true.
    struct RadioPair {
        FlatCheck* on;
        FlatCheck* off;
    };
    using BoundControl =
        std::variant<FlatCheck*, Fl_Choice*, IntSpinEdit*, ColorComboBox*, RadioPair>;
    // Whether the record gives a key meaning; where it does not, its control
    // is disabled and shows off (the music check needs music, the caption
    // check a caption).
    using Meaningful = bool (*)(const TSaverSetting&);
    // One key the dialog shows: its row in the settings table, or in
    // kOptionKeys for a key of our own, and the control that shows it.
    struct Binding {
        const SettingKey* Key;
        BoundControl Control;
        bool Inverted = false; // the control shows the key's opposite
        Meaningful When = nullptr;
        int Shown = 0; // what FormShow put into the control
    };

    void BuildOptionsPage();
    void BuildExitConditionsPage();
    void BuildReadmePage();
    void BuildAboutPage();
    void BuildMorePage();
    // Binds the key (exact spelling) to its control; FormShow and OK walk
    // the bindings in the order they were made.
    void Bind(std::string_view key, BoundControl control, bool inverted = false,
              Meaningful when = nullptr);
    void BindClassicKeys();
    void PlaceBuilderLine();
    void FixFrame();

    TSaverSetting& FSetting;
    std::string FResourceFolder;
    SaveFunction FSave;
    Fl_Text_Buffer* FReadme = nullptr;
    std::vector<Binding> FBindings;
};

// Runs the dialog as the application's only window until it closes.
void RunConfigDialog();

} // namespace orvel
