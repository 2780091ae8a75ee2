#include "show/caption_tokens.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(CaptionTokens, ExpandsKnownTokensAndLeavesTheRestAsWritten) {
    const struct {
        const char *text, *file, *expected;
    } cases[] = {
        {"%name%", "/photos/Alps/Summit.jpg", "Summit"},
        {"%folder%", "/photos/Alps/Summit.jpg", "Alps"},
        {"%date%", "/photos/Alps/Summit.jpg", "05/17/21"},
        {"%name% in %folder%, %date%: ", "/photos/Alps/Summit.jpg", "Summit in Alps, 05/17/21: "},
        {"%name%", "/photos/Alps/archive.tar.jpg", "archive.tar"},
        {"%name%", "/photos/Alps/README", "README"},
        {"%folder%", "C:\\Pics\\Sea.jpg", "Pics"},
        {"%folder%", "/photos//Alps//Summit.jpg", "Alps"},
        {"%folder%", "Summit.jpg", ""}, // no folder in the entry
        {"%folder%", "/Summit.jpg", ""},
        {"100%% sure", "/a/b.jpg", "100% sure"},
        {"%%name%%", "/a/b.jpg", "%name%"},
        {"%%%name%", "/a/b.jpg", "%b"},
        {"%unknown% and %NAME%", "/a/b.jpg", "%unknown% and %NAME%"},
        {"50% %name%", "/a/b.jpg", "50% b"}, // a lone sign does not swallow a token
        {"%name", "/a/b.jpg", "%name"},
        {"%", "/a/b.jpg", "%"},
        {"", "/a/b.jpg", ""},
        {"Ünïcode %name% ✓", "/a/Straße.jpg", "Ünïcode Straße ✓"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandCaptionTokens(c.text, c.file, [] { return std::string("05/17/21"); }),
                  c.expected)
            << c.text << " | " << c.file;
}

TEST(CaptionTokens, TheDateIsReadOnlyForADateToken) {
    const struct {
        const char* text;
        bool wanted;
    } cases[] = {{"%date%", true},   {"at %name% on %date%", true},
                 {"%%date%", false}, {"%date", false},
                 {"%name%", false},  {"", false}};
    for (const auto& c : cases) {
        int reads = 0;
        ExpandCaptionTokens(c.text, "/a/b.jpg", [&reads] {
            ++reads;
            return std::string();
        });
        EXPECT_EQ(reads > 0, c.wanted) << c.text;
        EXPECT_EQ(CaptionWantsDate(c.text), c.wanted) << c.text;
    }
}

} // namespace
} // namespace orvel
