/*
 * A settings dialog for the saver, built from five tabbed pages of controls placed in window
 * coordinates. The constructor builds each page, and Bind records in FBindings which settings key
 * each control stands for. The first show() fills the controls through FormShow, which reads each
 * key, applies its inversion and its meaningfulness test, and records in Shown what the control
 * ended up holding. OK writes every control back into the shared TSaverSetting, marks the own-key
 * rows whose control changed, and hands them to FSave. Cancel and the close box only hide the
 * window.
 */
#include "dialog/distribute_config_form.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Text_Display.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
// The text display pulls in Xlib, whose Button1 macro would clash with the
// Cancel button's design name.
#undef Button1

#include <algorithm>
#include <cassert>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <type_traits>

#include "base/text_encoding.h"
#include "os/file_reading.h"
#include "os/paths.h"
#include "settings/save_setting.h"
#include "settings/setting_table.h"
#include "widgets/bevel_panel.h"
#include "widgets/color_combo_box.h"
#include "widgets/flat_check.h"
#include "widgets/flat_group_box.h"
#include "widgets/form_label.h"
#include "widgets/form_style.h"
#include "widgets/int_spin_edit.h"
#include "widgets/link_opener.h"
#include "widgets/window_frame.h"

namespace orvel {
namespace {

// The client area is fixed, because the constructor's size_range pins both the minimum and the
// maximum to this size.
constexpr int kClientWidth = 412;
constexpr int kClientHeight = 304;
// Where a page's own coordinates start inside the page control, and the
// height of the tab row above the pages.
constexpr int kSheetLeft = 4;
constexpr int kSheetTop = 24;
constexpr int kTabHeight = 22;
constexpr int kLinkFontSize = 12;

// Positions in the form's design are relative to the parent control; FLTK
// places every widget in window coordinates.
struct Origin {
    // Window coordinates of a parent's top-left corner. The helpers add design offsets to them: a
    // group at x=22 with left 10 puts its control at x=32.
    int X;
    int Y;
};
// Reads the parent's position at call time, so it is only valid after the parent has been created
// and placed.
Origin Inside(const Fl_Widget* parent) {
    return {parent->x(), parent->y()};
}

// The label starts at zero size and FitToText grows it to its text. A later font change needs
// another FitToText, as the About page does.
FormLabel* Label(Origin o, int left, int top, const char* text) {
    auto* label = new FormLabel(o.X + left, o.Y + top, 0, 0, text);
    label->FitToText();
    return label;
}

// Space kept between a group's frame and what it holds.
constexpr int kInnerMargin = 4;

// A text from the settings file may be longer than its group: the label is
// cut at the group's inner edge (it draws clipped to its own size).
void KeepInside(FormLabel& label, const Fl_Widget& group) {
    // Example: a group at x=20 with w=365 gives right=381, so a label at x=111 with w=300 is cut
    // to width 270. A label starting past the edge is clamped to size 0, and the bottom keeps only
    // half the margin.
    const int right = group.x() + group.w() - kInnerMargin;
    const int bottom = group.y() + group.h() - kInnerMargin / 2;
    label.size(std::max(0, std::min(label.w(), right - label.x())),
               std::max(0, std::min(label.h(), bottom - label.y())));
}

// Radio kinds clear their siblings within the same FLTK group, which is why each radio pair sits
// in a group box of its own.
FlatCheck* Check(Origin o, int left, int top, int width, int height, const char* text,
                 uchar kind = FL_TOGGLE_BUTTON) {
    return new FlatCheck(o.X + left, o.Y + top, width, height, text, kind);
}

// A drop-down of fixed entries, flat like the colour box.
Fl_Choice* Choice(Origin o, int left, int top, int width,
                  std::initializer_list<const char*> entries) {
    // The height is fixed at 22. value(0) selects the first entry, so a fresh choice never shows
    // no selection.
    auto* choice = new Fl_Choice(o.X + left, o.Y + top, width, 22);
    choice->box(FL_BORDER_BOX);
    choice->down_box(FL_BORDER_BOX);
    choice->color(FL_WHITE);
    choice->textfont(kFormFont);
    choice->textsize(kFormFontSize);
    for (const char* entry : entries)
        choice->add(entry);
    choice->value(0);
    return choice;
}

// A key as its control shows it: a Boolean as 0 or 1, a choice as its
// number, a number or colour as it is. No text key has a control.
int KeyValue(const TSaverSetting& setting, const SettingKey& key) {
    // Field holds a pointer to a member. Bool, byte and int members convert to int; text members
    // give 0.
    return std::visit(
        [&](auto member) -> int {
            using Value = std::remove_cvref_t<decltype(setting.*member)>;
            if constexpr (std::is_same_v<Value, std::string>)
                return 0;
            else
                return setting.*member;
        },
        key.Field);
}

// Dispatches on the member's type. A text member matches no branch, so it is left untouched.
void SetKeyValue(TSaverSetting& setting, const SettingKey& key, int value) {
    std::visit(
        [&](auto member) {
            using Value = std::remove_cvref_t<decltype(setting.*member)>;
            if constexpr (std::is_same_v<Value, bool>)
                setting.*member = value != 0;
            else if constexpr (std::is_same_v<Value, std::uint8_t>)
                setting.*member = static_cast<std::uint8_t>(value);
            else if constexpr (std::is_same_v<Value, std::int32_t>)
                setting.*member = value;
        },
        key.Field);
}

// The row of a described key or of one of our own (exact spelling).
const SettingKey* KeyRow(std::string_view key) {
    // Described keys are searched first. A key spelled in both tables therefore binds to the
    // described row, OptionRow finds nothing for it, and it is never reported as changed.
    if (const SettingKey* row = FindSettingKey(key)) return row;
    for (const SettingKey& row : kOptionKeys)
        if (row.Key == key) return &row;
    return nullptr;
}

// The row in kOptionKeys of a key of our own; nothing for a described key.
std::optional<std::size_t> OptionRow(const SettingKey* key) {
    // Only pointers into kOptionKeys' own storage qualify, and the row is the pointer difference:
    // the third row gives 2.
    if (key < kOptionKeys.data() || key >= kOptionKeys.data() + kOptionKeys.size()) return {};
    return std::size_t(key - kOptionKeys.data());
}

Fl_Button* Button(int left, int top, const char* text) {
    auto* button = new Fl_Button(left, top, 73, 25, text);
    button->labelfont(kFormFont);
    button->labelsize(kFormFontSize);
    return button;
}

// The read-me text with its line ends made plain; files written on Windows
// come in its code page.
std::string ReadmeText(const std::string& path) {
    // Both "\r\n" and a lone "\r" become "\n": "a\r\nb\rc" becomes "a\nb\nc". A "\r" followed by
    // "\n" also skips that "\n" so it is not doubled.
    const std::string bytes = ReadSmallFile(path).bytes; // never a pipe, never without limit
    std::string text = DecodeText(bytes, DetectEncoding(bytes));
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            plain += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// The standard error box. "@" would start a symbol in an FLTK label.
void ShowErrorBox(const std::string& message) {
    // Each "@" is doubled, so "a@b" is shown as "a@@b". The "%s" format keeps any "%" in the
    // message from being read as a directive.
    std::string shown;
    for (char c : message) {
        shown += c;
        if (c == '@') shown += '@';
    }
    fl_message_title("Error");
    fl_alert("%s", shown.c_str());
}

} // namespace

// ShowError and OpenLinkText are members that start as ShowErrorBox and OpenLink. The pages are
// created while PageControl1 is open, and each page's end() closes it so the next page's widgets
// are not nested inside it.
TDistributeConfigForm::TDistributeConfigForm(TSaverSetting& setting, std::string resourceFolder,
                                             SaveFunction save)
    : Fl_Double_Window(kClientWidth, kClientHeight, "Image Saver Setting"), ShowError(ShowErrorBox),
      OpenLinkText(OpenLink), FSetting(setting), FResourceFolder(std::move(resourceFolder)),
      FSave(std::move(save)) {
    RegisterFormFonts();
    labelfont(kFormFont);
    labelsize(kFormFontSize);
    size_range(kClientWidth, kClientHeight, kClientWidth, kClientHeight);
    // Centres the window on the screen.
    position((Fl::w() - kClientWidth) / 2, (Fl::h() - kClientHeight) / 2);

    TitlePanel = new BevelPanel(8, 8, 397, 45);

    PageControl1 = new Fl_Tabs(8, 62, 397, 201);
    PageControl1->labelfont(kFormFont);
    // The names and the page pointers run in the same order, which is tab order. TabSheet4 is the
    // second tab and MoreSheet the last.
    const char* pageNames[] = {"Options", "Exit Conditions", "Readme", "About", "More"};
    Fl_Group** pages[] = {&TabSheet1, &TabSheet4, &TabSheet2, &TabSheet3, &MoreSheet};
    for (int i = 0; i < 5; ++i) {
        // Each page starts below the tab row and is kTabHeight shorter than the page control.
        auto* page = new Fl_Group(8, 62 + kTabHeight, 397, 201 - kTabHeight, pageNames[i]);
        page->box(FL_THIN_UP_BOX);
        page->labelfont(kFormFont);
        page->labelsize(kFormFontSize);
        *pages[i] = page;
        switch (i) {
        case 0:
            BuildOptionsPage();
            break;
        case 1:
            BuildExitConditionsPage();
            break;
        case 2:
            BuildReadmePage();
            break;
        case 3:
            BuildAboutPage();
            break;
        default:
            BuildMorePage();
            break;
        }
        page->end();
    }
    PageControl1->end();
    // Needs the widgets of the Options and Exit Conditions pages, so it runs after every page is
    // built. The More page's bindings were already added and come first in FBindings.
    BindClassicKeys();

    // Created after PageControl1->end(), so the buttons belong to the window and not to a page.
    _BtnOK = Button(244, 272, "&OK");
    _BtnOK->shortcut(FL_Enter);
    _BtnOK->callback(
        [](Fl_Widget*, void* form) { static_cast<TDistributeConfigForm*>(form)->_BtnOKClick(); },
        this);
    // Button1 is the Cancel button.
    Button1 = Button(324, 272, "&Cancel");
    Button1->callback(
        [](Fl_Widget*, void* form) { static_cast<TDistributeConfigForm*>(form)->Button1Click(); },
        this);
    end();

    // The title bar's close box (and Escape) close without storing anything.
    callback(
        [](Fl_Widget*, void* form) { static_cast<TDistributeConfigForm*>(form)->Button1Click(); },
        this);
}

// Edits the global SaverSetting in place and saves through SaveSetting.
TDistributeConfigForm::TDistributeConfigForm()
    : TDistributeConfigForm(SaverSetting, ResourceFolder(),
                            [](const OptionRows& changed) { return SaveSetting(changed); }) {}

// The buffer is detached before it is deleted. The text display is destroyed later, with the
// window's children, and must not reach a freed buffer.
TDistributeConfigForm::~TDistributeConfigForm() {
    if (Memo1) Memo1->buffer(nullptr);
    delete FReadme;
}

void TDistributeConfigForm::BuildOptionsPage() {
    // The page's origin is the page control's corner plus the sheet offsets: (8+4, 62+24) = (12,
    // 86).
    Origin sheet{PageControl1->x() + kSheetLeft, PageControl1->y() + kSheetTop};

    FlatGroupBox5 = new FlatGroupBox(sheet.X + 10, sheet.Y + 15, 191, 102, "Transition Setting");
    Origin box = Inside(FlatGroupBox5);
    Label5 = Label(box, 10, 23, "Background Color: ");
    // The colour box is placed by the design and then fitted between the label's right end and the
    // group's inner right edge.
    BackcolorCb = new ColorComboBox(box.X + 112, box.Y + 19, 69, 22);
    // The face served may be wider than the design's: "Custom" must still show whole.
    BackcolorCb->FitEntries(Label5->x() + Label5->w(),
                            FlatGroupBox5->x() + FlatGroupBox5->w() - kInnerMargin);
    Label6 = Label(box, 10, 50, "Image Interval (secs):");
    // The spin edits hold their values within these SpinRange bounds.
    IntervalEdit = new IntSpinEdit(box.X + 124, box.Y + 46, 57, 20, SpinRange{1, 1000});
    Label7 = Label(box, 10, 75, "Effect Speed:");
    SpeedEdit = new IntSpinEdit(box.X + 124, box.Y + 72, 57, 20, SpinRange{1, 5});
    FlatGroupBox5->end();

    FlatGroupBox1 = new FlatGroupBox(sheet.X + 210, sheet.Y + 15, 167, 50, "Image Size");
    box = Inside(FlatGroupBox1);
    OriginalRadio = Check(box, 8, 24, 81, 17, "Original Size", FL_RADIO_BUTTON);
    StretchRadio = Check(box, 92, 24, 65, 17, "Stretch", FL_RADIO_BUTTON);
    // The starting radio choice, which FormShow replaces.
    OriginalRadio->setonly();
    FlatGroupBox1->end();

    FlatGroupBox2 = new FlatGroupBox(sheet.X + 210, sheet.Y + 71, 167, 46, "Image Sequence");
    box = Inside(FlatGroupBox2);
    NormalizeRadio = Check(box, 8, 20, 93, 17, "Normalize", FL_RADIO_BUTTON);
    RandomizeRadio = Check(box, 92, 20, 65, 17, "Shuffle", FL_RADIO_BUTTON);
    NormalizeRadio->setonly();
    FlatGroupBox2->end();

    PlayMusicCheck = Check(sheet, 20, 130, 141, 17, "Play background music");
    CaptionCheck = Check(sheet, 216, 130, 141, 17, "Show Image Caption");
}

void TDistributeConfigForm::BuildExitConditionsPage() {
    Origin sheet{PageControl1->x() + kSheetLeft, PageControl1->y() + kSheetTop};
    // Every exit-condition check shares this callback, so the enabled states and the alert follow
    // each click.
    auto click = [](Fl_Widget*, void* form) {
        static_cast<TDistributeConfigForm*>(form)->ShowCursorCheckClick();
    };

    FlatGroupBox6 = new FlatGroupBox(sheet.X + 18, sheet.Y + 11, 255, 96, "Saver Exit Conditions");
    Origin box = Inside(FlatGroupBox6);
    MouseMoveCheck = Check(box, 20, 21, 181, 17, "Mouse Move Event");
    MousePressCheck = Check(box, 20, 45, 173, 17, "Mouse Button Press");
    KeyboardCheck = Check(box, 20, 69, 173, 17, "Keyboard Button Press");
    FlatGroupBox6->end();

    // "&&" draws a single "&" in an FLTK label.
    ShowCursorCheck = Check(sheet, 30, 115, 257, 17, "Show mouse cursor && Ignore mouse events");
    for (FlatCheck* check : {MouseMoveCheck, MousePressCheck, KeyboardCheck, ShowCursorCheck})
        check->callback(click, this);

    AlertLabel = new FormLabel(
        sheet.X + 283, sheet.Y + 16, 94, 133,
        "Alert: Screensaver will never exit if you didn't select any Exit Condition.");
    AlertLabel->labelfont(kFormBoldFont);
    AlertLabel->labelcolor(FormColor(0x0000FF));
    AlertLabel->WordWrap(true);
    // Starts hidden; ShowCursorCheckClick decides whether it shows.
    AlertLabel->hide();
}

void TDistributeConfigForm::BuildReadmePage() {
    Origin sheet{PageControl1->x() + kSheetLeft, PageControl1->y() + kSheetTop};
    // Fills the page: 397-8=389 wide and 201-24-4=173 high.
    Memo1 =
        new Fl_Text_Display(sheet.X, sheet.Y, 397 - 2 * kSheetLeft, 201 - kSheetTop - kSheetLeft);
    // The form owns the buffer and deletes it in its destructor.
    FReadme = new Fl_Text_Buffer();
    Memo1->buffer(FReadme);
    Memo1->box(FL_DOWN_FRAME);
    Memo1->color(FL_BACKGROUND_COLOR);
    Memo1->textfont(kFormFont);
    Memo1->textsize(kFormFontSize);
    Memo1->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
}

void TDistributeConfigForm::BuildAboutPage() {
    Origin sheet{PageControl1->x() + kSheetLeft, PageControl1->y() + kSheetTop};
    // This cast assumes the widget is a FormLabel; it is attached to FormLabel widgets only.
    auto click = [](Fl_Widget* link, void* form) {
        static_cast<TDistributeConfigForm*>(form)->_TextWebsiteClick(
            *static_cast<FormLabel*>(link));
    };

    GroupBox1 = new Fl_Group(sheet.X + 12, sheet.Y + 12, 365, 77);
    GroupBox1->box(FL_ENGRAVED_FRAME);
    Origin box = Inside(GroupBox1);
    Label2 = Label(box, 24, 24, "Author: ");
    Label2->labelfont(kFormBoldFont);
    // The font change alters the text width, so the label is fitted again.
    Label2->FitToText();
    // Left empty here; FormShow fills it from the setting.
    AuthorLabel = Label(box, 87, 24, "");
    Label1 = Label(box, 24, 48, "Website:");
    Label1->labelfont(kFormBoldFont);
    Label1->FitToText();
    WebsiteLabel = Label(box, 88, 48, "");
    WebsiteLabel->labelsize(kLinkFontSize);
    WebsiteLabel->labelcolor(FormColor(0xFF0000));
    WebsiteLabel->Underline(true);
    WebsiteLabel->Link(true);
    WebsiteLabel->callback(click, this);
    GroupBox1->end();

    // The blanks inside the parentheses are the stretch the link label covers.
    _Textkindro = new FormLabel(
        sheet.X + 62, sheet.Y + 152, 309, 13,
        "Make your own screensavers with Kindro (                                    )");
    _Textkindro->labelcolor(FormColor(2500134));
    // The builder's address: a neutral one of the project's own.
    _TextWebsite = new FormLabel(sheet.X + 261, sheet.Y + 152, 106, 13, "www.orvel.example");
    _TextWebsite->labelsize(kLinkFontSize);
    _TextWebsite->labelcolor(FormColor(16723759));
    _TextWebsite->Underline(true);
    _TextWebsite->Link(true);
    _TextWebsite->callback(click, this);
    // Needs both labels in place and their final fonts set.
    PlaceBuilderLine();
}

void TDistributeConfigForm::BuildMorePage() {
    Origin sheet{PageControl1->x() + kSheetLeft, PageControl1->y() + kSheetTop};

    FoldersGroup = new FlatGroupBox(sheet.X + 10, sheet.Y + 4, 183, 100, "Folders");
    Origin box = Inside(FoldersGroup);
    FolderFormatsCheck = Check(box, 8, 16, 168, 17, "Every picture format");
    SubfoldersCheck = Check(box, 8, 34, 168, 17, "Include sub-folders");
    WatchFoldersCheck = Check(box, 8, 52, 168, 17, "Follow new and removed files");
    FolderOrderLabel = Label(box, 8, 76, "Order:");
    FolderOrderCombo = Choice(box, 52, 72, 123, {"As listed", "By name", "By date taken"});
    FoldersGroup->end();

    PicturesGroup = new FlatGroupBox(sheet.X + 200, sheet.Y + 4, 177, 100, "Pictures");
    box = Inside(PicturesGroup);
    AutoRotateCheck = Check(box, 8, 16, 162, 17, "Turn photos upright");
    PairPortraitsCheck = Check(box, 8, 34, 162, 17, "Two portraits side by side");
    ShuffleModeLabel = Label(box, 8, 56, "Deal:");
    ShuffleModeCombo = Choice(box, 46, 52, 123, {"Plain random", "Fair rounds", "Weighted rounds"});
    ShuffleModeCombo->tooltip("Weighted rounds: this day in earlier years first, recent "
                              "photos earlier, no folder taking over");
    FillModeLabel = Label(box, 8, 78, "Fill:");
    FillModeCombo = Choice(box, 46, 74, 123, {"Fit", "Crop to fill", "Blurred bars"});
    PicturesGroup->end();

    CaptionGroup = new FlatGroupBox(sheet.X + 10, sheet.Y + 108, 183, 66, "Caption");
    box = Inside(CaptionGroup);
    CaptionOutlineCheck = Check(box, 8, 14, 168, 17, "Outline and shadow");
    CaptionTokensCheck = Check(box, 8, 32, 168, 17, "Tokens such as %name%");
    CaptionTokensCheck->tooltip("%date%  %ago%  %place%  %description%  %folder%  %name%  %%");
    CaptionGroup->end();

    ShowGroup = new FlatGroupBox(sheet.X + 200, sheet.Y + 108, 177, 66, "During the show");
    box = Inside(ShowGroup);
    PanZoomCheck = Check(box, 8, 14, 162, 17, "Slow pan and zoom");
    ShowControlsCheck = Check(box, 8, 31, 162, 17, "Arrows and space steer");
    RemoteControlCheck = Check(box, 8, 48, 162, 17, "Remote on the session bus");
    ShowGroup->end();

    // Each key must be in one of the settings tables, or Bind's assert stops.
    Bind("FolderFormats", FolderFormatsCheck);
    Bind("Subfolders", SubfoldersCheck);
    Bind("WatchFolders", WatchFoldersCheck);
    Bind("FolderOrder", FolderOrderCombo);
    Bind("AutoRotate", AutoRotateCheck);
    Bind("PairPortraits", PairPortraitsCheck);
    Bind("ShuffleMode", ShuffleModeCombo);
    Bind("FillMode", FillModeCombo);
    Bind("CaptionOutline", CaptionOutlineCheck);
    Bind("CaptionTokens", CaptionTokensCheck);
    Bind("PanZoom", PanZoomCheck);
    Bind("ShowControls", ShowControlsCheck);
    Bind("RemoteControl", RemoteControlCheck);
}

// The keys of the Options and Exit Conditions pages.
void TDistributeConfigForm::BindClassicKeys() {
    // In each pair the first radio is the one selected for a nonzero value.
    Bind("StetchImage", RadioPair{StretchRadio, OriginalRadio});
    Bind("RandomImage", RadioPair{RandomizeRadio, NormalizeRadio});
    Bind("BackgroundColor", BackcolorCb);
    Bind("ImageInterval", IntervalEdit);
    Bind("EffectSpeed", SpeedEdit);
    // Meaningful only when Music is not empty. Otherwise the check is disabled and shown
    // unchecked.
    Bind("PlayMusic", PlayMusicCheck, false,
         [](const TSaverSetting& s) { return !s.Music.empty(); });
    // Inverted, so the caption check shows ticked when ForceHide is 0. It is meaningful only when
    // Position is not 0.
    Bind("ForceHide", CaptionCheck, true, [](const TSaverSetting& s) { return s.Position != 0; });
    Bind("MouseMove", MouseMoveCheck);
    Bind("MousePress", MousePressCheck);
    Bind("KeyboardPress", KeyboardCheck);
    Bind("ShowCursor", ShowCursorCheck);
}

// The order of these calls is the order in which FormShow and OK walk the bindings.
void TDistributeConfigForm::Bind(std::string_view key, BoundControl control, bool inverted,
                                 Meaningful when) {
    const SettingKey* row = KeyRow(key);
    assert(row && "a bound key is in the settings table");
    FBindings.push_back({row, control, inverted, when});
}

// The widget for a key of our own, or the "on" radio of a pair. Gives nullptr for described keys
// and for unbound ones.
Fl_Widget* TDistributeConfigForm::OptionControl(std::string_view key) const {
    for (const Binding& binding : FBindings)
        if (OptionRow(binding.Key) && binding.Key->Key == key)
            return std::visit(
                [](const auto& control) -> Fl_Widget* {
                    if constexpr (std::is_same_v<std::decay_t<decltype(control)>, RadioPair>)
                        return control.on;
                    else
                        return control;
                },
                binding.Control);
    return nullptr;
}

// The link sits over the blank stretch of the builder's line. The line is
// measured in the face actually served, which may be wider than the design's:
// the link follows the line's opening text, and a line that would run past
// its design width is moved left to end where the design ends it.
void TDistributeConfigForm::PlaceBuilderLine() {
    // Example: the line starts at x=74 and is 309 wide, so designRight is 383. A measured width of
    // 320 moves it to left=63 and widens it to 320. A line without "(" makes the opening empty,
    // because npos+1 wraps to 0, and the link then starts at the line's left.
    const std::string line = _Textkindro->Text();
    const std::string opening = line.substr(0, line.find('(') + 1);
    fl_font(_Textkindro->labelfont(), _Textkindro->labelsize());
    int openingWidth = static_cast<int>(fl_width(opening.c_str()));
    int lineWidth = static_cast<int>(fl_width(line.c_str()));
    int designRight = _Textkindro->x() + _Textkindro->w();
    int left = std::min(_Textkindro->x(), designRight - lineWidth);
    _Textkindro->resize(left, _Textkindro->y(), designRight - left, _Textkindro->h());
    _TextWebsite->position(left + openingWidth + 1, _TextWebsite->y());
}

// Loads the controls only when the window becomes visible, so showing an open window again does
// not discard edits.
void TDistributeConfigForm::show() {
    if (!visible()) FormShow();
    Fl_Double_Window::show();
    FixFrame();
}

// Enter is the OK button's wherever the focus is. A group under the pointer
// would otherwise turn an unclaimed Enter into a focus move.
int TDistributeConfigForm::handle(int event) {
    // active_r also requires every parent of the button to be active.
    if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
        _BtnOK->active_r()) {
        _BtnOK->do_callback();
        return 1;
    }
    return Fl_Double_Window::handle(event);
}

void TDistributeConfigForm::FixFrame() {
    ShowDialogFrame(this);
}

// Each show starts on the first tab.
void TDistributeConfigForm::FormShow() {
    const TSaverSetting& s = FSetting;
    PageControl1->value(TabSheet1);

    AuthorLabel->Text(s.Author);
    AuthorLabel->FitToText();
    KeepInside(*AuthorLabel, *GroupBox1);
    WebsiteLabel->Text(s.Website);
    WebsiteLabel->FitToText();
    KeepInside(*WebsiteLabel, *GroupBox1);

    // The path is joined with no separator, so FResourceFolder must end with one. A missing
    // read-me leaves the page empty.
    std::string readme = FResourceFolder + "readme.txt";
    FReadme->text(FileExists(readme) ? ReadmeText(readme).c_str() : "");

    for (Binding& binding : FBindings) {
        // A binding without When is always meaningful. The value is forced to 0 after inversion,
        // so a key that is not meaningful always shows off or 0.
        const bool meaningful = !binding.When || binding.When(s);
        int value = KeyValue(s, *binding.Key);
        if (binding.Inverted) value = !value;
        if (!meaningful) value = 0;
        // Shown keeps what the control reports after being set. A spin edit with a range of 1..5
        // given 9 reports its own value, so clamping alone never counts as a change on OK.
        binding.Shown = std::visit(
            [&](auto control) -> int {
                using Control = decltype(control);
                if constexpr (std::is_same_v<Control, RadioPair>) {
                    (value ? control.on : control.off)->setonly();
                    return control.on->value();
                } else if constexpr (std::is_same_v<Control, IntSpinEdit*>) {
                    control->Value(value);
                    return control->Value();
                } else if constexpr (std::is_same_v<Control, ColorComboBox*>) {
                    // A colour outside the sixteen is kept as the "Custom"
                    // entry, so that OK without a change does not turn the
                    // background black.
                    if (!IsStandardColor(value)) control->CustomColor(value);
                    control->Value(value);
                    return control->Value();
                } else {
                    // Only bindings with a When test change their enabled state here.
                    if (binding.When) meaningful ? control->activate() : control->deactivate();
                    control->value(value);
                    return control->value();
                }
            },
            binding.Control);
    }
    // Runs after the checks are loaded, so the enabled states and the alert match the stored
    // values.
    ShowCursorCheckClick();

    // The builder line and its link are shown or hidden together.
    if (s.HideKindroText) {
        _TextWebsite->hide();
        _Textkindro->hide();
    } else {
        _TextWebsite->show();
        _Textkindro->show();
    }
    TitlePanel->Caption(s.ScrName);
}

void TDistributeConfigForm::ShowCursorCheckClick() {
    // Example: with ShowCursor ticked and Keyboard unticked, mouseEnds and canExit are both false,
    // so the alert shows even if both mouse checks are ticked.
    bool mouseEnds = !ShowCursorCheck->value();
    for (FlatCheck* check : {MouseMoveCheck, MousePressCheck})
        mouseEnds ? check->activate() : check->deactivate();
    bool canExit = KeyboardCheck->value() ||
                   (mouseEnds && (MousePressCheck->value() || MouseMoveCheck->value()));
    canExit ? AlertLabel->hide() : AlertLabel->show();
    // A hidden label leaves its old pixels behind unless the page repaints.
    if (AlertLabel->parent()) AlertLabel->parent()->redraw();
}

// Every binding is written back. changed marks only rows of our own keys whose raw control value
// differs from Shown, and both values are taken before inversion.
void TDistributeConfigForm::_BtnOKClick() {
    TSaverSetting& s = FSetting;
    OptionRows changed;
    for (const Binding& binding : FBindings) {
        const int value = std::visit(
            [](auto control) -> int {
                using Control = decltype(control);
                if constexpr (std::is_same_v<Control, RadioPair>)
                    return control.on->value();
                else if constexpr (std::is_same_v<Control, IntSpinEdit*> ||
                                   std::is_same_v<Control, ColorComboBox*>)
                    return control->Value();
                else
                    return control->value();
            },
            binding.Control);
        // Inverted bindings store the logical negation, so any nonzero control value is written as
        // 0.
        SetKeyValue(s, *binding.Key, binding.Inverted ? !value : value);
        if (const std::optional<std::size_t> row = OptionRow(binding.Key);
            row && value != binding.Shown)
            changed.set(*row);
    }
    // FSave gives error text or nullopt. On error the dialog stays open, and FSetting already
    // holds the new values.
    if (std::optional<std::string> error = FSave(changed)) {
        ShowError(*error);
        return;
    }
    // When no other window is shown, hiding this one lets Fl::run in RunConfigDialog return.
    hide();
}

void TDistributeConfigForm::Button1Click() {
    hide();
}

// Opens the label's own text: the website from the setting for WebsiteLabel, the shown address for
// _TextWebsite.
void TDistributeConfigForm::_TextWebsiteClick(const FormLabel& link) {
    OpenLinkText(link.Text());
}

// Blocks in Fl::run until OK succeeds, Cancel is pressed or the window is closed.
void RunConfigDialog() {
    TDistributeConfigForm form;
    form.show();
    Fl::run();
}

} // namespace orvel
