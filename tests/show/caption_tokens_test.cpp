/*
 * Tests ExpandCaptionTokens together with the checks CaptionWantsDate and CaptionWantsFacts. The
 * expander walks the caption text and replaces %name%, %folder%, %date% and the picture-fact
 * tokens with text from the path or a callback. It turns %% into one literal sign and leaves any
 * other text as written. The two checks tell a caller beforehand whether the date or the picture's
 * facts need reading, and the tests hold them to what expansion really asks for.
 */
#include "show/caption_tokens.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The callback ignores its input and returns a fixed date, so these cases test only placement. The
// name is the last path part without its final extension: "archive.tar.jpg" gives "archive.tar",
// and "README" stays whole. Backslashes and doubled slashes both separate folders.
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
    // Signs are read left to right: "%%%name%" is an escaped sign followed by %name%, giving "%b".
    // In "50% %name%" the lone sign before a space stays as text, and the token after it still
    // expands.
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
        // Counting the callback's calls shows whether expansion read the date. The next line holds
        // CaptionWantsDate to the same answer: "%%date%" is an escaped sign and "%date" has no
        // closing sign, so neither asks for the date.
        ExpandCaptionTokens(c.text, "/a/b.jpg", [&reads] {
            ++reads;
            return std::string();
        });
        EXPECT_EQ(reads > 0, c.wanted) << c.text;
        EXPECT_EQ(CaptionWantsDate(c.text), c.wanted) << c.text;
    }
}

// A token without a value takes the separators that tie it to its
// neighbours, never other text; the old tokens keep their text as is.
TEST(CaptionTokens, AnEmptyFactTokenLeavesNoDanglingSeparators) {
    const struct {
        const char *text, *expected;
    } cases[] = {
        {"%place% \u00B7 %ago%", "6 years ago"},
        {"%ago% \u00B7 %place%", "6 years ago"},
        {"%ago%, %place%.", "6 years ago."},
        {"%description% \u2014 %place% | %ago%", "6 years ago"},
        {"%place% \u00B7 %description%", ""},
        {"[%name% - %place% - %ago%]", "[b - 6 years ago]"},
        {"Taken %ago% in %place%", "Taken 6 years ago in"}, // words stay
        {"%date%, %place%", "05/17/21"},
        {"%place%%ago%", "6 years ago"},
        {"%when% - %place%", "%when%"},
        {"%folder% - %date% - %name%", " - 05/17/21 - b"}, // an empty old token: as before
    };
    // This callback form takes the PictureFact it is asked for. Only Ago and Date get text, so
    // place and description expand empty. In "%ago%, %place%." the comma goes with the empty place
    // but the closing period stays. "%when%" is no token, so it stays as written while the
    // separator toward the empty place goes.
    for (const auto& c : cases)
        EXPECT_EQ(ExpandCaptionTokens(c.text, "/b.jpg",
                                      [](PictureFact fact) {
                                          return std::string(
                                              fact == PictureFact::Ago    ? "6 years ago"
                                              : fact == PictureFact::Date ? "05/17/21"
                                                                          : "");
                                      }),
                  c.expected)
            << c.text;
}

TEST(CaptionTokens, ThePictureIsReadOnlyForItsOwnFacts) {
    const struct {
        const char* text;
        bool facts;
    } cases[] = {{"%ago%", true},          {"%place%", true},   {"x %description% y", true},
                 {"%date%", true},         {"%%place%", false}, {"%name% %folder%", false},
                 {"%descriptions%", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(CaptionWantsFacts(c.text), c.facts) << c.text;
        // %date% counts as a picture fact, but CaptionWantsDate holds only for the bare "%date%"
        // text among these cases. "%descriptions%" is no token and asks for nothing.
        EXPECT_EQ(CaptionWantsDate(c.text), std::string_view(c.text) == "%date%") << c.text;
    }
}

} // namespace
} // namespace orvel
