// Reading the settings record: the enabled transition styles, the caption
// place rule, numbers in every notation, and defaults for what is missing.

#include "config/registry.h"
#include "settings/load_steps.h"
#include "settings/setting_table.h"
#include "support/file_tree.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Writes text as a settings file in a fresh tree and reads it into a new record while the tree
// still exists.
TSaverSetting Read(const std::string& text) {
    test::FileTree tree;
    TSaverSetting setting;
    ReadSetting(IniFile(tree.write("s.002", text)), setting);
    return setting;
}

// Fields set beforehand are overwritten, so a missing file gives defaults rather than keeping old
// values. The default transition set holds 123 styles: all of 0 to 127 except 0 and 119 to 122.
TEST(ReadSetting, NoFileGivesEveryDefault) {
    test::FileTree tree;
    TSaverSetting setting;
    setting.ImageInterval = 99;
    setting.Transitions.reset();
    ReadSetting(IniFile(tree.path("absent.002")), setting);
    EXPECT_EQ(setting.ImageInterval, 3);
    EXPECT_EQ(setting.FontName, "MS Sans Serif");
    EXPECT_EQ(setting.FontColor, 16777215);
    EXPECT_EQ(setting.ScrName, "Screensaver Setting");
    EXPECT_TRUE(setting.RandomImage);
    EXPECT_FALSE(setting.StetchImage);
    EXPECT_EQ(setting.Transitions.count(), 123u);
    EXPECT_FALSE(setting.Transitions.test(0));
    for (int style = 119; style <= 122; ++style)
        EXPECT_FALSE(setting.Transitions.test(style));
    EXPECT_TRUE(setting.Transitions.test(1) && setting.Transitions.test(118) &&
                setting.Transitions.test(123) && setting.Transitions.test(127));
}

// A Transitions key is divided by 3, and a quotient in 0..127 names the style. For example 31 and
// 32 give 10, and 381 gives 127. A value that is not a number counts as false and removes the
// style, but a true value never adds one.
TEST(ReadSetting, TransitionKeysOnlyEverRemoveStyles) {
    struct Case {
        const char* section;
        std::vector<int> removed; // from the default set
    } cases[] = {
        {"30=0\n", {10}},
        {"31=0\n32=0\n", {10}},
        {"30=1\n", {}},
        {"30=no\n", {10}}, // not a number: the default false removes
        {"30=\n", {10}},
        {"abc=0\n-3=0\n", {}}, // not a style number / quotient outside
                               // 0..127
        {"384=0\n", {}},       // quotient 128
        {"381=0\n", {127}},
        {"2=0\n", {}},          // style 0 was never on
        {"$1E=0\n", {10}},      // a hexadecimal key name is a number too
        {"360=1\n363=1\n", {}}, // 120 and 121 cannot be switched on
    };
    for (const Case& c : cases) {
        const TSaverSetting setting = Read(std::string("[Transitions]\n") + c.section);
        TTransitionSet expected = DefaultTransitions();
        for (const int style : c.removed)
            expected.reset(style);
        EXPECT_EQ(setting.Transitions, expected) << c.section;
    }

    // Keys 0, 3, and so on up to 381 reach every style from 0 to 127 once, so the set ends up
    // empty.
    std::string all = "[Transitions]\n";
    for (int key = 0; key < 3 * 128; key += 3)
        all += std::to_string(key) + "=0\n";
    EXPECT_TRUE(Read(all).Transitions.none());
}

// Numbers may be decimal or hexadecimal with 0x or $. Text or a value too large for 32 bits keeps
// the default 3, and PlayMusic=yes keeps the default true. Position 5 is kept, but 7 and -1 become
// 0, and so does 261 rather than wrapping to 5 in the byte.
TEST(ReadSetting, ValuesArriveAsReadExceptThePosition) {
    struct Case {
        const char* text;
        std::int32_t interval, effect;
        std::uint8_t position;
        bool playMusic;
    } cases[] = {
        {"[Set]\nImageInterval=0x0A\nEffectSpeed=9\n[Caption]\nPosition=5\n", 10, 9, 5, true},
        {"[Set]\nImageInterval=$A\nPlayMusic=yes\n[Caption]\nPosition=7\n", 10, 3, 0, true},
        {"[Set]\nImageInterval=ten\nPlayMusic=0\n[Caption]\nPosition=-1\n", 3, 3, 0, false},
        {"[Set]\nImageInterval=0\nEffectSpeed=-2\n[Caption]\nPosition=0x3\n", 0, -2, 3, true},
        {"[Set]\nImageInterval=99999999999\n[Caption]\nPosition=261\n", 3, 3, 0, true},
    };
    for (const Case& c : cases) {
        const TSaverSetting setting = Read(c.text);
        EXPECT_EQ(setting.ImageInterval, c.interval) << c.text;
        EXPECT_EQ(setting.EffectSpeed, c.effect) << c.text;
        EXPECT_EQ(setting.Position, c.position) << c.text;
        EXPECT_EQ(setting.PlayMusic, c.playMusic) << c.text;
    }
}

// Every key gets a value unlike its default: text keys get t- and their name, booleans the
// opposite of the default, bytes 4, and other numbers 1234.
TEST(ReadSetting, EveryTableKeyIsReadFromItsSection) {
    // Each key set to a non-default value in its own section, and nowhere else.
    std::string set = "[Set]\r\n", caption = "[Caption]\r\n";
    for (const SettingKey& key : kSettingKeys) {
        std::string& section = key.Section == "Set" ? set : caption;
        const std::string value = key.Type == SettingType::Text ? "t-" + std::string(key.Key)
                                  : key.Type == SettingType::Boolean
                                      ? (SettingValueText(DefaultSetting(), key) == "1" ? "0" : "1")
                                  : key.Type == SettingType::Byte ? "4"
                                                                  : "1234";
        section += std::string(key.Key) + "=" + value + "\r\n";
    }
    const TSaverSetting setting = Read(set + caption);
    // Both records are compared through the table's own text form, so each key shows it was read.
    for (const SettingKey& key : kSettingKeys)
        EXPECT_NE(SettingValueText(setting, key), SettingValueText(DefaultSetting(), key))
            << key.Key;
    EXPECT_EQ(setting.AddtionalText, "t-AddtionalText");
    EXPECT_EQ(setting.Position, 4);

    // Keys under the wrong section are ignored: ImageInterval under Caption and X under Set leave
    // 3 and 10.
    const TSaverSetting swapped = Read("[Caption]\nImageInterval=8\n[Set]\nX=77\n");
    EXPECT_EQ(swapped.ImageInterval, 3);
    EXPECT_EQ(swapped.X, 10);
}

} // namespace
} // namespace orvel
