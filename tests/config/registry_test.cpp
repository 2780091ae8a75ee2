// The registry file: the .reg syntax, its encodings, malformed files read as
// far as they are well-formed, and where the file is looked for.

#include "config/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvel {
namespace {

// The tests name keys without the HKEY_CURRENT_USER root, with or without a leading backslash, and
// both key and value names match in any letter case.
constexpr std::string_view kStrandwick = "\\Software\\Strandwick\\OrvelPro";

TEST(Registry, ReadsKeysAndValuesOfTheCurrentUser) {
    // A version 5 file with CRLF ends holds a quoted default value with escaped backslashes and
    // quotes, a dword in hex (0000000a reads as 10), and a hex blob continued onto the next line
    // by a trailing backslash. It also holds a comment line and a HKEY_LOCAL_MACHINE key, which
    // reads must not see.
    const Registry reg = Registry::Parse("Windows Registry Editor Version 5.00\r\n\r\n"
                                         "[HKEY_CURRENT_USER\\Software\\Strandwick\\OrvelPro]\r\n"
                                         "@=\"C:\\\\Program Files\\\\Orvel \\\"Pro\\\"\"\r\n"
                                         "\"Count\"=dword:0000000a\r\n"
                                         "\"Blob\"=hex:01,02,\\\r\n  03\r\n"
                                         "; comment\r\n"
                                         "[HKEY_CURRENT_USER\\Control Panel\\desktop]\r\n"
                                         "\"ScreenSaveUsePassword\"=\"1\"\r\n"
                                         "[HKEY_LOCAL_MACHINE\\Software\\Strandwick\\Other]\r\n"
                                         "@=\"machine\"\r\n");
    EXPECT_TRUE(reg.KeyExists(kStrandwick));
    EXPECT_TRUE(reg.KeyExists("software\\strandwick")); // implied by the key below it
    EXPECT_FALSE(reg.KeyExists("\\Software\\Strandwick\\Other"));
    // The empty value name reads the default value, written @ in the file, and the doubled
    // backslashes and escaped quotes come back as single characters.
    EXPECT_EQ(reg.ReadString(kStrandwick, ""), "C:\\Program Files\\Orvel \"Pro\"");
    EXPECT_EQ(reg.ReadDword(kStrandwick, "count"), 10u);
    // A value of another type reads as no string rather than as its text.
    EXPECT_EQ(reg.ReadString(kStrandwick, "Count"), std::nullopt); // not text
    EXPECT_EQ(reg.ReadString(kStrandwick, "Blob"), std::nullopt);
    EXPECT_EQ(reg.ReadString("Control Panel\\Desktop", "ScreenSaveUsePassword"), "1");
    // A key that exists only because a key below it does holds no default value.
    EXPECT_EQ(reg.ReadString("\\Software\\Strandwick", ""), std::nullopt);
}

TEST(Registry, ReadsUtf16AndRegedit4Files) {
    const std::string text = "REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r\n@=\"\xC3\xA9t\xC3\xA9\"\r\n";
    // Builds the same text as UTF-16 little-endian: the FF FE mark, then each ASCII byte followed
    // by a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        if (c == 0xC3) { // the two-byte UTF-8 letters of this sample are U+00E9
            // The two UTF-8 bytes become one 16-bit unit, and ++i skips the second byte.
            utf16 += char(0xE9), utf16 += char(0), ++i;
            continue;
        }
        utf16 += char(c), utf16 += char(0);
    }
    // Both encodings give the same UTF-8 value, so UTF-16 files are converted while REGEDIT4 text
    // keeps its bytes.
    EXPECT_EQ(Registry::Parse(utf16).ReadString("A", ""), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(Registry::Parse(text).ReadString("A", ""), "\xC3\xA9t\xC3\xA9");
}

TEST(Registry, MalformedFilesReadAsFarAsTheyAreWellFormed) {
    // The unterminated value name ends the parse: key A, read before it, keeps its value, and key
    // B after it is never reached.
    const Registry cut = Registry::Parse("Windows Registry Editor Version 5.00\n"
                                         "[HKEY_CURRENT_USER\\A]\n@=\"a\"\n"
                                         "\"unterminated=\"x\"\n"
                                         "[HKEY_CURRENT_USER\\B]\n@=\"b\"\n");
    EXPECT_EQ(cut.ReadString("A", ""), "a");
    EXPECT_FALSE(cut.KeyExists("B"));

    EXPECT_EQ(Registry::Parse("[HKEY_CURRENT_USER\\A]\n@=\"a\"\n").KeyCount(), 0u)
        << "no header, no registry";
    EXPECT_EQ(Registry::Parse("REGEDIT4\n@=\"before any key\"\n").KeyCount(), 0u);
    // The first 27 bytes end just after HKEY_CURRENT_USER, a key line with no closing bracket,
    // which adds no key.
    EXPECT_EQ(Registry::Parse(std::string("REGEDIT4\n[HKEY_CURRENT_USER\\A\0", 27)).KeyCount(), 0u);

    const Registry removed =
        Registry::Parse("REGEDIT4\n[HKEY_CURRENT_USER\\A\\B]\n@=\"x\"\n[-HKEY_CURRENT_USER\\A]\n");
    // A [-...] line removes the named key together with every key below it.
    EXPECT_FALSE(removed.KeyExists("A\\B"));
}

// Deep keys and many removals cost in proportion to the file: a key's
// ancestors are found by prefix, and a removal takes the range below a key.
TEST(Registry, DeepKeysAndRemovalsWorkByRange) {
    std::string deep = "REGEDIT4\n[HKEY_CURRENT_USER";
    for (int i = 0; i < 50000; ++i)
        deep += "\\k";
    // One written key 50000 levels deep counts once; its shallow ancestors still exist, while a
    // path that leaves it does not.
    const Registry nested = Registry::Parse(deep + "]\n@=\"x\"\n");
    EXPECT_EQ(nested.KeyCount(), 1u);
    EXPECT_TRUE(nested.KeyExists("K\\k\\k"));
    EXPECT_FALSE(nested.KeyExists("k\\k\\x"));

    std::string many = "REGEDIT4\n";
    for (int i = 0; i < 20000; ++i)
        many += "[HKEY_CURRENT_USER\\P\\" + std::to_string(i) + "\\Q]\n";
    for (int i = 0; i < 20000; i += 2)
        many += "[-HKEY_CURRENT_USER\\P\\" + std::to_string(i) + "]\n";
    many += "[-HKEY_CURRENT_USER\\P\\1\\Q]\n[-HKEY_CURRENT_USER\\P\\3]\n";
    const Registry removed = Registry::Parse(many);
    // 20000 keys are written and 10000 of them go with their even-numbered parents; then P\1\Q
    // goes, and P\3 takes P\3\Q. That leaves 20000 - 10000 - 2 = 9998, and implied parents such as
    // P\1 are not counted.
    EXPECT_EQ(removed.KeyCount(), 9998u);
    EXPECT_FALSE(removed.KeyExists("P\\0"));
    EXPECT_FALSE(removed.KeyExists("P\\3"));
    EXPECT_TRUE(removed.KeyExists("P\\5\\Q"));
    EXPECT_TRUE(removed.KeyExists("P\\1")) << "the parent of a removed key stays";
    EXPECT_FALSE(removed.KeyExists("P\\1\\Q"));
    EXPECT_TRUE(removed.KeyExists("P\\31\\Q")) << "removing 3 leaves its sibling 31";
}

// CurrentUserFile looks first at ORVEL_REGISTRY, then XDG_CONFIG_HOME, then HOME, and each later
// step is reached by clearing the one before.
TEST(Registry, FileComesFromTheEnvironment) {
    const auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    // HOME is saved so the end of the test can put it back, since setenv changes the environment
    // of the whole test process.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    set("ORVEL_REGISTRY", "/x/reg.reg");
    EXPECT_EQ(Registry::CurrentUserFile(), "/x/reg.reg");
    set("ORVEL_REGISTRY", nullptr);
    set("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(Registry::CurrentUserFile(), "/cfg/orvel/registry.reg");
    set("XDG_CONFIG_HOME", "");
    set("HOME", "/home/u");
    // An empty XDG_CONFIG_HOME counts as unset, so the file falls back to .config under HOME.
    EXPECT_EQ(Registry::CurrentUserFile(), "/home/u/.config/orvel/registry.reg");
    set("HOME", home.c_str());
    EXPECT_EQ(Registry::LoadFile("/nonexistent/registry.reg").KeyCount(), 0u);
}

} // namespace
} // namespace orvel
