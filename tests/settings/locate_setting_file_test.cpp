// Finding the settings file and the resource folder from the executable's
// path and the registry.

#include "config/registry.h"
#include "settings/load_steps.h"
#include "support/file_tree.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Adds the header line that a registry export starts with, so each test writes only its keys.
Registry Reg(const std::string& body) {
    return Registry::Parse("Windows Registry Editor Version 5.00\r\n" + body);
}

// The settings name is the executable's name with its last extension cut; a name without an
// extension is taken whole. Colons and backslashes stay part of the name.
TEST(LocateSettingFile, SettingsNameIsTheExecutablesBaseName) {
    test::FileTree tree;
    struct Case {
        const char* exe;
        const char* name;
    } cases[] = {{"My Saver.scr", "My Saver"},
                 {"my.show.scr", "my.show"},
                 {"plain", "plain"},
                 // Only "/" separates this system's paths.
                 {"Summer: 2024.scr", "Summer: 2024"},
                 {"a\\b.scr", "a\\b"}};
    for (const Case& c : cases) {
        // The executable does not exist here; only its path is used.
        const TSaverPlace place = LocateSettingFile(tree.path(c.exe), Registry());
        EXPECT_EQ(place.ExeFolder, tree.root());
        EXPECT_EQ(place.SettingsName, c.name);
        EXPECT_EQ(place.SettingsPath, tree.root() + c.name + ".002");
    }
}

// A name with a tilde is matched against the .002 files in its folder. With no match it is used as
// it stands; with the one regular file Holiday Pictures.002, that file's name becomes the settings
// name.
TEST(LocateSettingFile, ShortAliasTakesTheFirstMatchingSettingsFile) {
    test::FileTree tree;
    EXPECT_EQ(LocateSettingFile(tree.path("HOLIDA~1.SCR"), Registry()).SettingsPath,
              tree.root() + "HOLIDA~1.002");
    tree.write("Holiday Pictures.002", "");
    tree.folder("Holiday Folder.002"); // a folder never matches
    tree.write("Other.002", "");
    const TSaverPlace place = LocateSettingFile(tree.path("HOLIDA~1.SCR"), Registry());
    EXPECT_EQ(place.SettingsName, "Holiday Pictures");
    EXPECT_EQ(place.SettingsPath, tree.root() + "Holiday Pictures.002");
}

// The resource folder is the value under the saver's own key, named after the executable, and
// otherwise the value under the builder's key, with a separator appended.
TEST(LocateSettingFile, ResourceFolderComesFromTheSaverKeyThenTheBuilderKey) {
    const std::string builder = "[HKEY_CURRENT_USER\\Software\\Strandwick\\OrvelPro]\r\n"
                                "@=\"/opt/builder\"\r\n";
    struct Case {
        std::string registry;
        std::string folder; // empty: the fixed folder
    } cases[] = {
        {"", ""},
        {builder, "/opt/builder/"},
        {"[HKEY_CURRENT_USER\\Software\\Strandwick\\Beach]\r\n@=\"/res/beach\"\r\n" + builder,
         "/res/beach/"},
        // The saver's key exists with an empty value: the builder's key is not consulted.
        {"[HKEY_CURRENT_USER\\Software\\Strandwick\\Beach]\r\n" + builder, ""},
        {"[HKEY_CURRENT_USER\\Software\\Strandwick\\OrvelPro]\r\n@=\"x\"\r\n", ""},
        {"[HKEY_CURRENT_USER\\Software\\Strandwick\\OrvelPro]\r\n@=\"xy\"\r\n", "xy/"},
        {"[HKEY_CURRENT_USER\\Software\\Strandwick\\OrvelPro]\r\n@=dword:1\r\n", ""},
    };
    // A one-character text value such as x is treated like a missing one, while xy becomes xy/. A
    // dword value also gives the fixed folder.
    for (const Case& c : cases) {
        const TSaverPlace place = LocateSettingFile("/savers/Beach.scr", Reg(c.registry));
        EXPECT_EQ(place.ResourceFolder, c.folder.empty() ? FixedResourceFolder() : c.folder)
            << c.registry;
    }
    // The fixed folder ends with one of two names and a separator.
    EXPECT_TRUE(FixedResourceFolder().ends_with("/Screensaver Pro/") ||
                FixedResourceFolder().ends_with("/Screensaver/"));
}

} // namespace
} // namespace orvel
