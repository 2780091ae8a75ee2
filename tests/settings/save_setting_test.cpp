// The settings writer: the sixty keys in order, only those, and the error when
// the settings file cannot be written.

#include "settings/save_setting.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "base/text_encoding.h"
#include "config/registry.h"
#include "support/file_tree.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;

class SaveSettingTest : public ::testing::Test {
  protected:
    fs::path SettingsPath() const { return Tree.path("Example.002"); }
    std::string Settings() const { return Tree.read("Example.002"); }

    // Loads the saver beside the settings file, as start-up does.
    TSaverData Load() const {
        TSaverData data;
        LoadSaverData(data, Tree.path("Example.scr"), Registry());
        return data;
    }

    test::FileTree Tree;
    fs::path FFolder = Tree.root();
};

// Every "key=value" line of the file, in order, with its section.
std::vector<std::string> KeyLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[')
            section = line;
        else if (!line.empty())
            lines.push_back(section + line);
    }
    return lines;
}

TEST_F(SaveSettingTest, CreatesMissingFileWithTheSixtyKeysInOrder) {
    TSaverData data = Load();
    ASSERT_EQ(SaveSetting(data.Setting, *data.SettingFile), std::nullopt);

    std::vector<std::string> lines = KeyLines(Settings());
    ASSERT_EQ(lines.size(), 60u);
    // Spot checks along the order. A key missing from the file goes to the end
    // of its section, so the two runs of "Set" keys come first, one after the
    // other, and the caption keys follow in their own section.
    EXPECT_EQ(lines[0], "[Set]StetchImage=0");
    EXPECT_EQ(lines[1], "[Set]RandomImage=1");
    EXPECT_EQ(lines[7], "[Set]ImageInterval=3");
    EXPECT_EQ(lines[11], "[Set]MusicPath=");
    EXPECT_EQ(lines[12], "[Set]MouseMove=0");
    EXPECT_EQ(lines[28], "[Set]VideoPreview=0");
    EXPECT_EQ(lines[29], "[Set]FlashPreview=1");
    EXPECT_EQ(lines[42], "[Set]RandomPosition=0");
    EXPECT_EQ(lines[43], "[Set]ScrName=Screensaver Setting");
    EXPECT_EQ(lines[44], "[Caption]ForceHide=0");
    EXPECT_EQ(lines[45], "[Caption]Position=0");
    EXPECT_EQ(lines[53], "[Caption]FontName=MS Sans Serif");
    EXPECT_EQ(lines[55], "[Caption]FontColor=16777215");
    EXPECT_EQ(lines[59], "[Caption]FontStrikeout=0");
}

TEST_F(SaveSettingTest, RewritesWhatWasReadAndKeepsEverythingElseByteForByte) {
    // A file as the authoring tool writes it: CRLF, sections the dialog does not
    // own, keys the saver does not know, comments, odd spacing.
    const std::string before = "; made by hand\r\n"
                               "[Set]\r\n"
                               "ScrName=Holiday\r\n"
                               "Author=Someone\r\n"
                               "Website=www.orvel.example\r\n"
                               "HideKindroText=1\r\n"
                               "ImageInterval = ten\r\n"
                               "BackgroundColor=8388608\r\n"
                               "Unknown=keep me\r\n"
                               "AutoRotate=0\r\n"
                               "\r\n"
                               "[Transitions]\r\n"
                               "30=0\r\n"
                               "[Caption]\r\n"
                               "Position=9\r\n"
                               "AddtionalText=a=b\r\n"
                               "[Pictures]\r\n"
                               "C:\\Photos\\=1\r\n"
                               "[Other]\r\n"
                               "x=y\r\n";
    Tree.write("Example.002", before);

    TSaverData data = Load();
    ASSERT_EQ(SaveSetting(data.Setting, *data.SettingFile), std::nullopt);
    std::string after = Settings();

    // The foreign parts are still there as they were.
    for (const char* kept :
         {"; made by hand\r\n[Set]\r\nScrName=Holiday\r\nAuthor=Someone\r\n",
          "Website=www.orvel.example\r\nHideKindroText=1\r\n", "Unknown=keep me\r\n",
          "[Transitions]\r\n30=0\r\n", "AddtionalText=a=b\r\n", "[Pictures]\r\nC:\\Photos\\=1\r\n",
          "[Other]\r\nx=y\r\n"})
        EXPECT_NE(after.find(kept), std::string::npos) << kept;
    // The unreadable number comes back as its default (in the line as it was
    // spaced), the odd place as none.
    EXPECT_NE(after.find("ImageInterval = 3\r\n"), std::string::npos) << after;
    EXPECT_NE(after.find("Position=0\r\n"), std::string::npos);
    EXPECT_NE(after.find("BackgroundColor=8388608\r\n"), std::string::npos);
    EXPECT_EQ(after.find("\n\n"), std::string::npos) << "line ends stay CRLF";

    // Saving what was read again changes nothing at all.
    TSaverData again = Load();
    ASSERT_EQ(SaveSetting(again.Setting, *again.SettingFile), std::nullopt);
    EXPECT_EQ(Settings(), after);

    // One changed field changes exactly its own line; an option of our own is
    // never written.
    again.Setting.EffectSpeed = 5;
    again.Setting.AutoRotate = true;
    ASSERT_EQ(SaveSetting(again.Setting, *again.SettingFile), std::nullopt);
    std::string changed = Settings();
    std::string expected = after;
    expected.replace(expected.find("EffectSpeed=3"), 13, "EffectSpeed=5");
    EXPECT_EQ(changed, expected);
}

TEST_F(SaveSettingTest, WritesNegativeNumbersAndTextsUnchanged) {
    TSaverData data = Load();
    data.Setting.X = -12;
    data.Setting.AddtionalText = "Summer; 2024 = [best]";
    data.Setting.FontBold = true;
    ASSERT_EQ(SaveSetting(data.Setting, *data.SettingFile), std::nullopt);
    TSaverData back = Load();
    EXPECT_EQ(back.Setting.X, -12);
    EXPECT_EQ(back.Setting.AddtionalText, "Summer; 2024 = [best]");
    EXPECT_TRUE(back.Setting.FontBold);
}

// A folder that became a file: no process, root included, can create the
// settings file below it, so the writer must report it.
TEST_F(SaveSettingTest, UnwritableFolderGivesTheErrorWithTheSettingsPath) {
    fs::path blocked = Tree.write("gone", "not a folder");
    IniFile file((blocked / "Example.002").string());
    std::optional<std::string> error = SaveSetting(TSaverSetting(), file);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "Unable to write to " + (blocked / "Example.002").string());
}

// Permission bits do not stop root, so the read-only cases run in a child
// that gives up root first (as the unprivileged "nobody"). The child saves
// ImageInterval 42 and exits 0 when the outcome is the expected one.
void ExpectSaveAsUser(const fs::path& folder, const fs::path& settings, mode_t fileMode,
                      bool readOnlyFolder, bool expectError) {
    EXPECT_EXIT(
        {
            if (geteuid() == 0) {
                if (chown(folder.c_str(), 65534, 65534) != 0 ||
                    (fs::exists(settings) && chown(settings.c_str(), 65534, 65534) != 0) ||
                    setgid(65534) != 0 || setuid(65534) != 0)
                    std::_Exit(3);
            }
            if (fs::exists(settings)) chmod(settings.c_str(), fileMode);
            if (readOnlyFolder) chmod(folder.c_str(), 0555);
            IniFile file(settings.string());
            TSaverSetting setting;
            setting.ImageInterval = 42;
            std::optional<std::string> error = SaveSetting(setting, file);
            if (error) fprintf(stderr, "%s\n", error->c_str());
            std::_Exit(bool(error) == expectError ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), expectError ? "Unable to write to .*Example\\.002" : "");
}

void ExpectUnwritableAsUser(const fs::path& folder, const fs::path& settings, bool readOnlyFolder) {
    ExpectSaveAsUser(folder, settings, 0444, readOnlyFolder, true);
}

TEST_F(SaveSettingTest, ReadOnlyFolderGivesTheError) {
    fs::permissions(FFolder, fs::perms::all, fs::perm_options::add);
    ExpectUnwritableAsUser(FFolder, SettingsPath(), true);
    EXPECT_FALSE(fs::exists(SettingsPath()));
}

TEST_F(SaveSettingTest, ReadOnlyFileGivesTheErrorAndStaysAsItWas) {
    const std::string before = "[Set]\r\nImageInterval=7\r\n";
    Tree.write("Example.002", before);
    fs::permissions(FFolder, fs::perms::all, fs::perm_options::add);
    ExpectUnwritableAsUser(FFolder, SettingsPath(), false);
    EXPECT_EQ(Settings(), before);
}

// A writable file in a folder where no file can be made is rewritten in place.
TEST_F(SaveSettingTest, WritableFileInAReadOnlyFolderIsRewrittenInPlace) {
    Tree.write("Example.002", "[Set]\r\nImageInterval=7\r\n");
    fs::permissions(FFolder, fs::perms::all, fs::perm_options::add);
    ExpectSaveAsUser(FFolder, SettingsPath(), 0666, true, false);
    const std::string after = Settings();
    EXPECT_TRUE(after.starts_with("[Set]\r\nImageInterval=42\r\n")) << after;
    EXPECT_EQ(KeyLines(after).size(), 60u);
}

// The writing stops at the first key that cannot be written; those before it are on disk.
TEST_F(SaveSettingTest, StopsAtTheFirstKeyThatCannotBeWritten) {
    TSaverData data = Load();
    data.Setting.ImageInterval = 8;
    data.Setting.ScrName = "two\nlines"; // the last key written
    EXPECT_TRUE(SaveSetting(data.Setting, *data.SettingFile));
    EXPECT_EQ(KeyLines(Settings()).size(), 59u);
    EXPECT_EQ(Load().Setting.ImageInterval, 8);
}

// A NUL in a text value ends the value on reading, so the dialog can save again;
// a settings file in UTF-16 is saved in UTF-16 with its line ends.
TEST_F(SaveSettingTest, NulValuesAndUtf16FilesSaveAgain) {
    const char nul[] = "[Set]\r\nScrName=Mine\0junk\r\n[Caption]\r\nAddtionalText=a\0b\r\n";
    Tree.write("Example.002", std::string(nul, sizeof nul - 1));
    TSaverData data = Load();
    EXPECT_EQ(data.Setting.ScrName, "Mine");
    EXPECT_EQ(data.Setting.AddtionalText, "a");
    data.Setting.MouseMove = true;
    ASSERT_EQ(SaveSetting(data.Setting, *data.SettingFile), std::nullopt);
    EXPECT_TRUE(Load().Setting.MouseMove);

    Tree.write("Example.002", std::string("\xFF\xFE", 2) +
                                  Utf8ToUtf16Le("[Set]\r\nScrName=\xC3\xA9t\xC3\xA9\r\n"));
    data = Load();
    EXPECT_EQ(data.Setting.ScrName, "\xC3\xA9t\xC3\xA9");
    data.Setting.ImageInterval = 12;
    ASSERT_EQ(SaveSetting(data.Setting, *data.SettingFile), std::nullopt);
    const std::string bytes = Settings();
    ASSERT_TRUE(bytes.starts_with("\xFF\xFE"));
    const std::string text = Utf16LeToUtf8(std::string_view(bytes).substr(2));
    EXPECT_TRUE(text.starts_with("[Set]\r\nScrName=\xC3\xA9t\xC3\xA9\r\n")) << text;
    EXPECT_EQ(KeyLines(text).size(), 60u);
    EXPECT_EQ(Load().Setting.ImageInterval, 12);
}

} // namespace
} // namespace orvel
