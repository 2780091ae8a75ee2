// The settings dialog in the process, on a private X server: what FormShow
// puts into the controls, the alert, and what OK, Cancel and the close box
// write.

#include <gtest/gtest.h>

#include <FL/Fl_Color_Chooser.H>

#include "widgets/flat_group_box.h"

#include "dialog/distribute_config_form.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Text_Display.H>
#undef Button1

#include <FL/Fl_Choice.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "config/registry.h"
#include "settings/save_setting.h"
#include "settings/setting_table.h"
#include "support/file_tree.h"
#include "support/xvfb_server.h"
#include "widgets/bevel_panel.h"
#include "widgets/color_combo_box.h"
#include "widgets/flat_check.h"
#include "widgets/form_label.h"
#include "widgets/int_spin_edit.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;

// Each test builds its own file tree, record and dialog, while the X server is started once for
// the whole suite and shared through the static Server.
class ConfigFormTest : public ::testing::Test {
  protected:
    // DISPLAY is pointed at the private server so FLTK opens every window there; when the server
    // did not start, SetUp fails each test instead.
    static void SetUpTestSuite() {
        Server = new test::XvfbServer();
        if (Server->Running()) setenv("DISPLAY", Server->Display().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(Server->Running()) << "Xvfb did not start"; }
    // Destroys the dialog while the tree, the record and the display it was built over are all
    // still alive.
    void TearDown() override { Form.reset(); }

    // Open writes Example.002 but loads from the path Example.scr; the tests rely on the loader
    // finding the settings file under that name.
    fs::path SettingsPath() const { return Tree.path("Example.002"); }
    std::string Settings() const { return Tree.read("Example.002"); }

    // Writes the settings file, loads it as start-up does and shows the dialog.
    void Open(const std::string& settings) {
        Tree.write("Example.002", settings);
        // A fresh record, so a second Open within one test starts from the new file alone.
        Data = TSaverData();
        // A Registry made here rather than loaded from the user's registry file, so that file
        // plays no part in these tests.
        LoadSaverData(Data, Tree.path("Example.scr"), Registry());
        // OK hands the save callback the changed option rows, and the callback writes the record
        // through the settings file accessor the load left in Data.
        Form = std::make_unique<TDistributeConfigForm>(
            Data.Setting, Tree.folder("resource"), [this](const OptionRows& changed) {
                return SaveSetting(Data.Setting, *Data.SettingFile, changed);
            });
        // Messages and links are collected instead of shown or opened, so no second window appears
        // and the tests can read them.
        Form->ShowError = [this](const std::string& message) { Errors.push_back(message); };
        Form->OpenLinkText = [this](std::string_view text) { Links.emplace_back(text); };
        Form->show();
        // Runs pending events once so the window is mapped and laid out before the checks.
        Fl::check();
    }

    // The memo's text; the buffer hands out a copy of its own.
    std::string MemoText() const {
        char* text = Form->Memo1->buffer()->text();
        std::string copy = text;
        // Fl_Text_Buffer::text() returns a malloc'd copy, so it is freed with free.
        free(text);
        return copy;
    }

    // A click on a check box or radio button, as the user makes it.
    static void Click(FlatCheck* check) {
        // A radio button turns on and its siblings off, while a check box flips; setting a value
        // from code runs no callback, so the click's callback is run by hand.
        if (check->type() == FL_RADIO_BUTTON)
            check->setonly();
        else
            check->value(!check->value());
        check->do_callback();
    }

    // Shared by every test in the suite; it is made in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static test::XvfbServer* Server;
    test::FileTree Tree;
    TSaverData Data;
    std::unique_ptr<TDistributeConfigForm> Form;
    std::vector<std::string> Errors;
    std::vector<std::string> Links;
};
test::XvfbServer* ConfigFormTest::Server = nullptr;

// A full settings file with CRLF ends; the one folder in [Music] is what leaves the music box
// enabled, and Position=3 gives the caption a place.
constexpr const char* kExample =
    "[Set]\r\nScrName=Example Saver\r\nAuthor=Orvel Saver\r\nWebsite=www.orvel.example/me@home\r\n"
    "ImageInterval=7\r\nEffectSpeed=4\r\nRandomImage=1\r\nStetchImage=1\r\nBackgroundColor="
    "8388608\r\n"
    "PlayMusic=1\r\nMouseMove=1\r\nMousePress=0\r\nKeyboardPress=1\r\nShowCursor=0\r\n"
    "[Caption]\r\nPosition=3\r\nForceHide=0\r\n"
    "[Music]\r\n/music/=1\r\n";

TEST_F(ConfigFormTest, ShowFillsTheControlsFromTheRecord) {
    // The readme has a byte above 127 and CRLF ends; the memo shows it converted to UTF-8 with LF
    // ends.
    Tree.write("resource/readme.txt", "First line\r\nCaf\xE9 line\r\n");
    Open(kExample);

    EXPECT_STREQ(Form->label(), "Image Saver Setting");
    EXPECT_EQ(Form->w(), 412);
    EXPECT_EQ(Form->h(), 304);
    EXPECT_EQ(Form->PageControl1->value(), Form->TabSheet1);
    EXPECT_EQ(Form->TitlePanel->Caption(), "Example Saver");
    EXPECT_EQ(Form->AuthorLabel->Text(), "Orvel Saver");
    EXPECT_EQ(Form->WebsiteLabel->Text(), "www.orvel.example/me@home");
    EXPECT_EQ(MemoText(), "First line\nCaf\xC3\xA9 line\n");

    EXPECT_TRUE(Form->StretchRadio->value());
    EXPECT_FALSE(Form->OriginalRadio->value());
    EXPECT_TRUE(Form->RandomizeRadio->value());
    EXPECT_FALSE(Form->NormalizeRadio->value());
    // Value() is the stored colour number and value() the combo's entry index; 8388608, hex
    // 800000, is shown as the fifth entry.
    EXPECT_EQ(Form->BackcolorCb->Value(), 8388608);
    EXPECT_EQ(Form->BackcolorCb->value(), 4) << "Navy";
    EXPECT_EQ(Form->IntervalEdit->Value(), 7);
    EXPECT_EQ(Form->SpeedEdit->Value(), 4);
    // Both boxes are enabled here because the file names a music folder and a caption place.
    EXPECT_TRUE(Form->PlayMusicCheck->active() && Form->PlayMusicCheck->value());
    EXPECT_TRUE(Form->CaptionCheck->active() && Form->CaptionCheck->value());
    EXPECT_TRUE(Form->MouseMoveCheck->value());
    EXPECT_FALSE(Form->MousePressCheck->value());
    EXPECT_TRUE(Form->KeyboardCheck->value());
    EXPECT_FALSE(Form->ShowCursorCheck->value());
    EXPECT_FALSE(Form->AlertLabel->visible());
    // Both builder lines show because the file does not set HideKindroText.
    EXPECT_TRUE(Form->_TextWebsite->visible() && Form->_Textkindro->visible());
}

TEST_F(ConfigFormTest, MissingReadmeLeavesTheMemoEmptyAndHiddenBuilderLine) {
    // With no readme.txt in the resource folder and no ScrName, the memo is empty and the title is
    // the default, while HideKindroText=1 hides both builder lines.
    Open("[Set]\r\nHideKindroText=1\r\n");
    EXPECT_EQ(MemoText(), "");
    EXPECT_FALSE(Form->_TextWebsite->visible());
    EXPECT_FALSE(Form->_Textkindro->visible());
    EXPECT_EQ(Form->TitlePanel->Caption(), "Screensaver Setting");
}

// What OK writes when the file holds values the dialog cannot show as they are.
TEST_F(ConfigFormTest, OkWithoutChangeWritesWhatTheControlsShow) {
    // Each case opens a file, presses OK untouched, and looks for one line that must have been
    // written.
    struct Case {
        const char* settings;
        const char* check; // a key=value line OK must write
        const char* comment;
    } cases[] = {
        {"[Set]\r\nPlayMusic=1\r\n", "PlayMusic=0", "no music: box disabled, not ticked"},
        {"[Caption]\r\nPosition=0\r\nForceHide=0\r\n", "ForceHide=1", "no caption place"},
        {"[Caption]\r\nPosition=9\r\n", "Position=0", "an odd place reads as none"},
        {"[Set]\r\nImageInterval=5000\r\n", "ImageInterval=1000", "pulled into 1..1000"},
        {"[Set]\r\nEffectSpeed=0\r\n", "EffectSpeed=1", "pulled into 1..5"},
        {"[Set]\r\nEffectSpeed=zero\r\n", "EffectSpeed=3", "unreadable: its default"},
        {"[Set]\r\nBackgroundColor=1193046\r\n", "BackgroundColor=1193046",
         "a colour outside the sixteen is kept as Custom"},
        {"[Set]\r\nShowCursor=1\r\nMouseMove=1\r\n", "MouseMove=1", "disabled but ticked"},
    };
    // Each Open replaces the form and the record, so cases do not see each other's state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        Open(c.settings);
        Form->_BtnOKClick();
        EXPECT_FALSE(Form->visible());
        EXPECT_TRUE(Errors.empty());
        std::string written = Settings();
        // Matching the value together with its CRLF pins the whole value, so a check for
        // ImageInterval=1000 is not passed by ImageInterval=10000.
        EXPECT_NE(written.find(std::string(c.check) + "\r\n"), std::string::npos) << written;
    }
}

TEST_F(ConfigFormTest, DisabledBoxesFollowMusicCaptionAndShowCursor) {
    // With no [Music] section and Position=0, the music and caption boxes are disabled and
    // unticked even though the file says PlayMusic=1; ShowCursor=1 disables the mouse boxes but
    // keeps MouseMove ticked.
    Open("[Set]\r\nPlayMusic=1\r\nShowCursor=1\r\nMouseMove=1\r\n[Caption]\r\nPosition=0\r\n");
    EXPECT_FALSE(Form->PlayMusicCheck->active());
    EXPECT_FALSE(Form->PlayMusicCheck->value());
    EXPECT_FALSE(Form->CaptionCheck->active());
    EXPECT_FALSE(Form->CaptionCheck->value());
    EXPECT_FALSE(Form->MouseMoveCheck->active());
    EXPECT_TRUE(Form->MouseMoveCheck->value());
    EXPECT_FALSE(Form->MousePressCheck->active());

    // Clearing ShowCursor gives both mouse boxes back.
    Click(Form->ShowCursorCheck);
    EXPECT_TRUE(Form->MouseMoveCheck->active());
    EXPECT_TRUE(Form->MousePressCheck->active());
}

// The table's rule is that the alert shows when the keyboard box is off and either the cursor is
// shown or neither mouse box is ticked; for example, keyboard off, cursor hidden and only
// MousePress on gives no alert.
TEST_F(ConfigFormTest, AlertShowsExactlyWhenNoExitConditionIsInForce) {
    struct Case {
        bool keyboard, showCursor, mousePress, mouseMove, alert;
    } cases[] = {
        {false, true, true, true, true}, // the cursor setting ignores the mouse
        {false, true, false, false, true},  {true, true, false, false, false},
        {false, false, false, false, true}, {false, false, true, false, false},
        {false, false, false, true, false}, {true, false, false, false, false},
    };
    Open("");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.keyboard << c.showCursor << c.mousePress << c.mouseMove);
        // The values are set without callbacks; the one callback below recomputes the alert from
        // all four boxes.
        Form->KeyboardCheck->value(c.keyboard);
        Form->ShowCursorCheck->value(c.showCursor);
        Form->MousePressCheck->value(c.mousePress);
        Form->MouseMoveCheck->value(c.mouseMove);
        Form->ShowCursorCheck->do_callback();
        EXPECT_EQ(Form->AlertLabel->visible() != 0, c.alert);
    }
    // Ticking the keyboard box hides it, whichever box was clicked.
    Form->KeyboardCheck->value(0);
    Form->ShowCursorCheck->value(1);
    Form->ShowCursorCheck->do_callback();
    ASSERT_TRUE(Form->AlertLabel->visible());
    // Click flips the keyboard box on and runs its own callback.
    Click(Form->KeyboardCheck);
    EXPECT_FALSE(Form->AlertLabel->visible());
}

TEST_F(ConfigFormTest, OkStoresEveryControlAndWritesIt) {
    Open(kExample);
    Click(Form->OriginalRadio);
    Click(Form->NormalizeRadio);
    // Entry 9 stores 255, as read back below.
    Form->BackcolorCb->Choose(9); // Red
    Form->IntervalEdit->Value(12);
    Form->SpeedEdit->Value(2);
    Click(Form->PlayMusicCheck);
    // Unticking the caption box stores ForceHide=1, since the box shows the opposite of ForceHide.
    Click(Form->CaptionCheck);
    Click(Form->KeyboardCheck);
    // Showing the cursor disables the mouse boxes, and MouseMove, ticked in kExample, stays
    // ticked.
    Click(Form->ShowCursorCheck);
    Form->_BtnOKClick();

    EXPECT_FALSE(Form->visible());
    // A fresh record loaded from disk, so each check sees what reached the file and not what the
    // form left in Data.
    TSaverData back;
    LoadSaverData(back, Tree.path("Example.scr"), Registry());
    const TSaverSetting& s = back.Setting;
    EXPECT_FALSE(s.StetchImage);
    EXPECT_FALSE(s.RandomImage);
    EXPECT_EQ(s.BackgroundColor, 255);
    EXPECT_EQ(s.ImageInterval, 12);
    EXPECT_EQ(s.EffectSpeed, 2);
    EXPECT_FALSE(s.PlayMusic);
    EXPECT_TRUE(s.ForceHide);
    EXPECT_FALSE(s.KeyboardPress);
    EXPECT_TRUE(s.ShowCursor);
    EXPECT_TRUE(s.MouseMove) << "a disabled box still stores its tick";
    EXPECT_EQ(s.Author, "Orvel Saver") << "keys the dialog does not own stay";
}

TEST_F(ConfigFormTest, CancelAndTheCloseBoxWriteAndStoreNothing) {
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        Open(kExample);
        const std::string before = Settings();
        // A copy taken before any change, to show afterwards that the record was left alone.
        const TSaverSetting record = Data.Setting;
        Click(Form->OriginalRadio);
        Click(Form->NormalizeRadio);
        Form->BackcolorCb->Choose(15);
        Form->IntervalEdit->Value(99);
        Form->SpeedEdit->Value(1);
        // Ticks are flipped on the main pages and on the More page alike, so a write from either
        // would show in the file.
        for (FlatCheck* check : {Form->PlayMusicCheck, Form->CaptionCheck, Form->MouseMoveCheck,
                                 Form->MousePressCheck, Form->KeyboardCheck, Form->ShowCursorCheck,
                                 Form->AutoRotateCheck, Form->ShowControlsCheck})
            Click(check);
        Form->FillModeCombo->value(2);
        // The close box runs the window's own callback; Button1 is the Cancel button.
        if (closeBox)
            Form->do_callback();
        else
            Form->Button1->do_callback();

        EXPECT_FALSE(Form->visible());
        EXPECT_EQ(Settings(), before);
        EXPECT_EQ(Data.Setting.ImageInterval, record.ImageInterval);
        EXPECT_EQ(Data.Setting.StetchImage, record.StetchImage);
        EXPECT_EQ(Data.Setting.KeyboardPress, record.KeyboardPress);
    }
}

TEST_F(ConfigFormTest, WriteErrorIsShownAndTheDialogStaysOpen) {
    Open(kExample);
    // The settings file's folder turns into a file: nothing can be written.
    fs::path settings = SettingsPath();
    // The settings file is replaced by a folder of the same name, so the save cannot write it.
    fs::remove(settings);
    fs::create_directory(settings);
    Form->IntervalEdit->Value(20);
    Form->_BtnOKClick();

    ASSERT_EQ(Errors.size(), 1u);
    // The message names the full path of the settings file.
    EXPECT_EQ(Errors[0], "Unable to write to " + settings.string());
    EXPECT_TRUE(Form->visible());
    EXPECT_EQ(Data.Setting.ImageInterval, 20) << "the record already holds the new values";
}

TEST_F(ConfigFormTest, SpinEditsPullTypedTextIntoTheirRange) {
    Open("");
    struct Case {
        const char* typed;
        int value;
    } cases[] = {{"5000", 1000}, {"0", 1}, {"-4", 1}, {"abc", 1}, {"", 1}, {"250", 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Setting the inner input's text runs no callback; Value() still reads the typed text
        // pulled into 1..1000, and text that is empty or not a number reads as 1.
        Form->IntervalEdit->Edit()->value(c.typed);
        EXPECT_EQ(Form->IntervalEdit->Value(), c.value);
        // CheckText then writes the pulled value back into the input, so for example 5000 becomes
        // 1000.
        Form->IntervalEdit->CheckText(); // what leaving the edit does
        EXPECT_EQ(std::string(Form->IntervalEdit->Edit()->value()), std::to_string(c.value));
    }
}

TEST_F(ConfigFormTest, CustomColourAsksAndACancelKeepsTheLastChoice) {
    Open("[Set]\r\nBackgroundColor=65280\r\n");
    ColorComboBox* combo = Form->BackcolorCb;
    // 65280 is the Lime entry, index 10.
    ASSERT_EQ(combo->Value(), 65280); // Lime

    // A picker that returns nothing acts as a cancelled chooser, so both the value and the entry
    // stay as they were.
    combo->Picker([](int32_t) { return std::nullopt; });
    combo->Choose(ColorComboBox::kCustomIndex);
    EXPECT_EQ(combo->Value(), 65280);
    EXPECT_EQ(combo->value(), 10);

    // This picker returns a colour, so the combo moves to its Custom entry; 0x102030 is 1056816,
    // the number OK then writes.
    combo->Picker([](int32_t current) { return std::optional<int32_t>(current + 0x102030); });
    combo->Choose(ColorComboBox::kCustomIndex);
    EXPECT_EQ(combo->Value(), 0x102030);
    EXPECT_EQ(combo->value(), ColorComboBox::kCustomIndex);
    Form->_BtnOKClick();
    EXPECT_NE(Settings().find("BackgroundColor=1056816\r\n"), std::string::npos);
}

TEST_F(ConfigFormTest, WebsiteLabelsHandTheirCaptionToTheOpener) {
    Open(kExample);
    // Running each label's callback is what a click does, and each label passes its own text to
    // OpenLinkText.
    Form->WebsiteLabel->do_callback();
    Form->_TextWebsite->do_callback();
    ASSERT_EQ(Links.size(), 2u);
    EXPECT_EQ(Links[0], "www.orvel.example/me@home");
    EXPECT_EQ(Links[1], Form->_TextWebsite->Text());
}

// Texts stay inside their boxes: every colour entry shows whole in the colour
// box, which stays inside its group, and a long author or website is cut at
// the edge of the About group.
TEST_F(ConfigFormTest, TextsFitTheirBoxes) {
    // 300 wide letters, far more than the About group can show.
    const std::string longText(300, 'W');
    Open("[Set]\r\nAuthor=" + longText + "\r\nWebsite=www." + longText + ".example\r\n");
    const ColorComboBox* combo = Form->BackcolorCb;
    for (int i = 0; i < ColorComboBox::kEntries; ++i)
        EXPECT_LE(combo->EntryWidth(i), combo->w()) << "entry " << i;
    EXPECT_LE(combo->x() + combo->w(), Form->FlatGroupBox5->x() + Form->FlatGroupBox5->w());
    // The combo starts after its label ends.
    EXPECT_GE(combo->x(), Form->Label5->x() + Form->Label5->w());

    const Fl_Group* about = Form->GroupBox1;
    for (const FormLabel* label : {Form->AuthorLabel, Form->WebsiteLabel}) {
        EXPECT_GT(label->w(), 0);
        EXPECT_LE(label->x() + label->w(), about->x() + about->w()) << label->Text().size();
    }

    // The "More" page: each box's text beside its mark, each entry in its
    // drop-down (past the arrow), everything inside its group.
    constexpr int kMark = 17, kArrow = 20;
    for (const SettingKey& key : kOptionKeys) {
        const Fl_Widget* control = Form->OptionControl(key.Key);
        const Fl_Group* group = control->parent();
        EXPECT_LE(control->x() + control->w(), group->x() + group->w()) << key.Key;
        EXPECT_LE(control->y() + control->h(), group->y() + group->h()) << key.Key;
        // A drop-down is measured entry by entry; size() counts the menu's closing empty item,
        // hence size() - 1.
        if (const auto* choice = dynamic_cast<const Fl_Choice*>(control)) {
            // fl_width measures with the font last set by fl_font, so the control's own font is
            // set first.
            fl_font(choice->textfont(), choice->textsize());
            for (int i = 0; i < choice->size() - 1; ++i)
                EXPECT_LE(fl_width(choice->menu()[i].label()) + kArrow + 6, choice->w())
                    << choice->menu()[i].label();
        } else {
            // A check box's label must fit beside its mark.
            fl_font(control->labelfont(), control->labelsize());
            EXPECT_LE(kMark + fl_width(control->label()), control->w()) << control->label();
        }
    }
    for (const auto& [label, choice] : {std::pair{Form->FolderOrderLabel, Form->FolderOrderCombo},
                                        {Form->FillModeLabel, Form->FillModeCombo}})
        EXPECT_LE(label->x() + label->w(), choice->x()) << label->Text();
}

// The "More" page: a fifth page with a control for every key of our own,
// showing what the file holds and the defaults where it holds nothing.
TEST_F(ConfigFormTest, MorePageShowsEveryOptionOfOurOwn) {
    // FillMode=7 lies outside the drop-down's choices.
    Open("[Set]\r\nSubfolders=1\r\nFolderOrder=2\r\nFillMode=7\r\nAutoRotate=0\r\n"
         "ShowControls=1\r\n");
    ASSERT_EQ(Form->PageControl1->children(), 5);
    EXPECT_EQ(Form->PageControl1->child(4), Form->MoreSheet);
    EXPECT_STREQ(Form->MoreSheet->label(), "More");
    for (const SettingKey& key : kOptionKeys) {
        const Fl_Widget* control = Form->OptionControl(key.Key);
        ASSERT_NE(control, nullptr) << key.Key;
        EXPECT_TRUE(Form->MoreSheet->contains(control)) << key.Key;
    }
    EXPECT_TRUE(Form->SubfoldersCheck->value());
    EXPECT_EQ(Form->FolderOrderCombo->value(), 2);
    EXPECT_EQ(Form->FillModeCombo->value(), 0) << "a choice out of range reads as the first";
    EXPECT_FALSE(Form->AutoRotateCheck->value());
    EXPECT_TRUE(Form->ShowControlsCheck->value());
    EXPECT_FALSE(Form->PanZoomCheck->value());

    // An empty file gives the defaults: AutoRotate on, the other boxes off, and each drop-down on
    // its first entry.
    Open("");
    EXPECT_TRUE(Form->AutoRotateCheck->value()) << "on by default";
    for (const FlatCheck* off :
         {Form->FolderFormatsCheck, Form->SubfoldersCheck, Form->WatchFoldersCheck,
          Form->PairPortraitsCheck, Form->CaptionOutlineCheck, Form->CaptionTokensCheck,
          Form->PanZoomCheck, Form->ShowControlsCheck, Form->RemoteControlCheck})
        EXPECT_FALSE(off->value()) << off->label();
    EXPECT_EQ(Form->FolderOrderCombo->value(), 0);
    EXPECT_EQ(Form->FillModeCombo->value(), 0);
    EXPECT_EQ(Form->ShuffleModeCombo->value(), 0);
}

// OK writes a key of our own only when the file holds it or the person
// changed it on the page; a change undone is no change.
TEST_F(ConfigFormTest, OkWritesAnOptionOnlyWhenHeldOrChanged) {
    struct Case {
        const char* comment;
        std::string settings;
        std::function<void(TDistributeConfigForm&)> change;
        // Option keys expected in the file with their values; every other option key must be
        // absent.
        std::map<std::string_view, std::string> written; // no other key of our own
    };
    // In the second case the held keys come in a second [Set] section, and FillMode=7 is written
    // as 0, the entry the drop-down shows.
    const Case cases[] = {
        {"nothing held, nothing changed", kExample, [](TDistributeConfigForm&) {}, {}},
        {"held keys are written as shown",
         std::string(kExample) + "[Set]\r\nPanZoom=1\r\nFillMode=7\r\n",
         [](TDistributeConfigForm&) {},
         {{"PanZoom", "1"}, {"FillMode", "0"}}},
        {"changed keys are added",
         kExample,
         [](TDistributeConfigForm& f) {
             Click(f.ShowControlsCheck);
             f.FolderOrderCombo->value(1);
             // Back where it started, AutoRotate must not appear in the file.
             Click(f.AutoRotateCheck); // changed and changed back
             Click(f.AutoRotateCheck);
         },
         {{"ShowControls", "1"}, {"FolderOrder", "1"}}},
        {"a default turned off is written",
         kExample,
         [](TDistributeConfigForm& f) { Click(f.AutoRotateCheck); },
         {{"AutoRotate", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        Open(c.settings);
        c.change(*Form);
        Form->_BtnOKClick();
        ASSERT_FALSE(Form->visible());
        const std::string written = Settings();
        // Keys the dialog does not own are kept in the written file.
        EXPECT_NE(written.find("ScrName=Example Saver\r\n"), std::string::npos);
        for (const SettingKey& key : kOptionKeys) {
            const auto expected = c.written.find(key.Key);
            // The leading newline ties the match to the start of a line, so a key is not found
            // inside a longer key that ends with the same name.
            const std::string line = "\n" + std::string(key.Key) + "=";
            if (expected == c.written.end())
                EXPECT_EQ(written.find(line), std::string::npos) << key.Key << "\n" << written;
            else
                EXPECT_NE(written.find(line + expected->second + "\r\n"), std::string::npos)
                    << key.Key << "\n"
                    << written;
        }
    }
}

// The colour chooser opens in byte mode, so 10/20/30 typed are the bytes 10, 20, 30.
TEST_F(ConfigFormTest, CustomColourChooserOpensInByteMode) {
    Open("[Set]\r\nBackgroundColor=65280\r\n");
    // Static because the timer callback is a captureless lambda turned into a function pointer; it
    // is reset here so a repeated run starts from -1.
    static int seenMode = -1;
    seenMode = -1;
    // The chooser runs its own loop: look at it from a timer, then cancel it.
    Fl::add_timeout(0.2, [](void*) {
        for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
            for (int i = 0; i < w->children(); ++i) {
                // Only each top window's direct children are searched for the chooser.
                if (auto* chooser = dynamic_cast<Fl_Color_Chooser*>(w->child(i))) {
                    seenMode = chooser->mode();
                    // Hiding the chooser's window ends its loop as a cancel.
                    w->hide();
                    return;
                }
            }
        }
    });
    // Choose returns only once the chooser has closed.
    Form->BackcolorCb->Choose(ColorComboBox::kCustomIndex);
    EXPECT_EQ(seenMode, 1) << "FLTK's byte mode";
    EXPECT_EQ(Form->BackcolorCb->Value(), 65280) << "a cancel keeps the last choice";
}

} // namespace
} // namespace orvel
