// Reading and in-place editing of INI text: line ends, encodings, numbers,
// and the writing rules that keep everything else byte for byte.

#include "base/number_text.h"
#include "config/ini_document.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvel {
namespace {

// Reading skips the leading mark, matches sections and keys without regard to case, trims spaces
// round a value, drops its double quotes, and ends lines at CRLF, LF or a lone CR.
TEST(IniDocument, ReadsValuesWithTheAccessorRules) {
    const IniDocument doc("\xEF\xBB\xBF[Set]\r\n"
                          "  Author =  Jane Doe  \r\n"
                          "FontName=\"Arial\"\r" // lone CR ends a line too
                          "empty=\n"
                          "novalue\n"
                          "; a comment=1\n"
                          "dup=first\n"
                          "DUP=second\n"
                          "eq=a=b\n"
                          "[caption]\n"
                          "X=7\n"
                          "[Broken\n" // not a header: X below stays in caption
                          "Y=8\n"
                          "[SET]\n" // a repeated section reads as one
                          "Website=w\n");
    EXPECT_EQ(doc.Value("set", "AUTHOR"), "Jane Doe");
    EXPECT_EQ(doc.Value("Set", "FontName"), "Arial");
    EXPECT_EQ(doc.Value("Set", "empty"), "");
    // A key line without '=' still counts as a key, with an empty value rather than none.
    EXPECT_EQ(doc.Value("Set", "novalue"), "");
    EXPECT_EQ(doc.Value("Set", "; a comment"), std::nullopt);
    // Of duplicate keys the first wins for Value, though KeyNames lists both spellings in file
    // order.
    EXPECT_EQ(doc.Value("Set", "dup"), "first");
    EXPECT_EQ(doc.Value("Set", "eq"), "a=b");
    EXPECT_EQ(doc.Value("Caption", "Y"), "8");
    EXPECT_EQ(doc.Value("Set", "Website"), "w");
    EXPECT_EQ(doc.Value("Missing", "X"), std::nullopt);
    EXPECT_EQ(doc.KeyNames("set"),
              (TextList{"Author", "FontName", "empty", "novalue", "dup", "DUP", "eq", "Website"}));
    // A line starting with '[' but lacking ']' is not a header; it is read as a key of the section
    // before it.
    EXPECT_EQ(doc.KeyNames("Caption"), (TextList{"X", "[Broken", "Y"}));
}

// High bytes that are not valid UTF-8 make the whole document Windows-1252, and its names come
// back converted to UTF-8; proper UTF-8 passes as it is.
TEST(IniDocument, TextThatIsNotUtf8IsWindows1252) {
    const IniDocument latin("[Pictures]\r\nC:\\Fotos\\M\xFCnchen \x80.jpg=1\r\n");
    EXPECT_EQ(latin.Encoding(), TextEncoding::Windows1252);
    EXPECT_EQ(latin.KeyNames("Pictures"), TextList{"C:\\Fotos\\M\xC3\xBCnchen \xE2\x82\xAC.jpg"});

    const IniDocument utf8("[Pictures]\nM\xC3\xBCnchen.jpg=1\n");
    EXPECT_EQ(utf8.Encoding(), TextEncoding::Utf8);
    EXPECT_EQ(utf8.KeyNames("Pictures"), TextList{"M\xC3\xBCnchen.jpg"});
}

// A 3 MiB name (3145728 bytes) and 100000 more keys come back whole and in order: 100001 names,
// the long one first.
TEST(IniDocument, KeyListIsWholeHoweverLongOrMany) {
    std::string text = "[Pictures]\n";
    const std::string longName(3 * 1024 * 1024, 'x');
    text += longName + "=1\n";
    for (int i = 0; i < 100000; ++i)
        text += "/p/" + std::to_string(i) + ".jpg=1\n";
    const IniDocument doc(std::move(text));
    const TextList names = doc.KeyNames("Pictures");
    ASSERT_EQ(names.size(), 100001u);
    EXPECT_EQ(names.front(), longName);
    EXPECT_EQ(names.back(), "/p/99999.jpg");
    EXPECT_EQ(doc.Value("Pictures", "/p/99999.jpg"), "1");
}

TEST(IniDocument, GarbageNeverBreaksReading) {
    const char raw[] = "\0[\0]\xFF\xFE=\r\r\n[=]\n[\n]\n=\n\0=\0";
    // sizeof raw - 1 drops only the array's closing NUL, so the embedded NULs stay in the text,
    // and Bytes must still return it unchanged.
    const std::string garbage(raw, sizeof raw - 1);
    const IniDocument doc(garbage);
    EXPECT_EQ(doc.Bytes(), garbage);
    EXPECT_EQ(doc.Value("Set", "X"), std::nullopt);
}

// ParseIniInteger takes an optional sign with decimal, or hex after 0x, 0X or $; hex is read as 32
// bits, so $FFFFFFFF is -1, while hex past 32 bits, decimal outside int32, a bare prefix, inner
// spaces or words give nothing.
TEST(IniNumbers, ParsesHexDecimalAndRejectsTheRest) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"10", 10},
        {"-7", -7},
        {"+5", 5},
        {"0x0A", 10},
        {"0XfF", 255},
        {"$A", 10},
        {"$FFFFFFFF", -1},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"ten", std::nullopt},
        {"", std::nullopt},
        {"1 2", std::nullopt},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"0x100000000", std::nullopt},
        {"0x1G", std::nullopt},
        {"yes", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIniInteger(c.text), c.value) << c.text;
    // ParseDecimal32 accepts no hex prefix.
    EXPECT_EQ(ParseDecimal32("0x0A"), std::nullopt);
}

// Set rewrites only the value, keeping the spaces round it; a bare key gains '=value', a new key
// goes after the section's last key and before blank lines with the file's CRLF, a new section
// goes at the end, and an empty document uses LF.
TEST(IniDocument, WritesInPlaceKeepingEverythingElse) {
    IniDocument doc("; saver\r\n[Set]\r\nImageInterval = 3 \r\nbare\r\n\r\n[Web]\r\nhttp://x=1");
    ASSERT_TRUE(doc.Set("set", "imageinterval", "10"));
    EXPECT_EQ(doc.Bytes(),
              "; saver\r\n[Set]\r\nImageInterval = 10 \r\nbare\r\n\r\n[Web]\r\nhttp://x=1");
    ASSERT_TRUE(doc.Set("Set", "bare", "v"));
    ASSERT_TRUE(doc.Set("Set", "EffectSpeed", "2"));
    EXPECT_EQ(doc.Bytes(),
              "; saver\r\n[Set]\r\nImageInterval = 10 \r\nbare=v\r\nEffectSpeed=2\r\n\r\n"
              "[Web]\r\nhttp://x=1");
    ASSERT_TRUE(doc.Set("Web", "k", "1")); // section at the end without a final line end
    ASSERT_TRUE(doc.Set("Caption", "X", "-5"));
    // The unterminated last line gains a CRLF before k=1, and each added line ends with one.
    EXPECT_EQ(doc.Bytes(),
              "; saver\r\n[Set]\r\nImageInterval = 10 \r\nbare=v\r\nEffectSpeed=2\r\n\r\n"
              "[Web]\r\nhttp://x=1\r\nk=1\r\n[Caption]\r\nX=-5\r\n");

    IniDocument empty;
    ASSERT_TRUE(empty.Set("Set", "A", "1"));
    EXPECT_EQ(empty.Bytes(), "[Set]\nA=1\n");
}

// Set refuses a value with line breaks, a key with '=' or a NUL, an empty key and a section name
// with ']', since each would read back differently; refusals leave the bytes untouched.
TEST(IniDocument, RefusesTextThatWouldNotReadBack) {
    IniDocument doc("[Set]\nA=1\n");
    const std::string before = doc.Bytes();
    EXPECT_FALSE(doc.Set("Set", "A", "1\r\n[Evil]\r\nB=2"));
    EXPECT_FALSE(doc.Set("Set", "A=B", "1"));
    EXPECT_FALSE(doc.Set("Se]t", "A", "1"));
    EXPECT_FALSE(doc.Set("Set", "", "1"));
    EXPECT_FALSE(doc.Set("Set", std::string("A\0B", 3), "1"));
    EXPECT_EQ(doc.Bytes(), before);
}

// Added text is converted into the file's code page, a character it cannot hold is written as '?',
// and existing bytes stay as they were.
TEST(IniDocument, Windows1252FileStaysInItsCodePage) {
    IniDocument doc("[Caption]\r\nAddtionalText=Gr\xFC\xDF\x65\r\n");
    ASSERT_TRUE(doc.Set("Caption", "FontName", "Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\x80"));
    EXPECT_EQ(doc.Bytes(),
              "[Caption]\r\nAddtionalText=Gr\xFC\xDF\x65\r\nFontName=Caf\xE9 \x80 ?\r\n");
    EXPECT_EQ(doc.Value("Caption", "AddtionalText"), "Gr\xC3\xBC\xC3\x9F\x65");
}

// Each encoding reads the same and is written back in itself, line ends included.
TEST(IniDocument, EncodingsReadAlikeAndAreWrittenBackInThemselves) {
    const std::string utf16 =
        std::string("\xFF\xFE", 2) +
        Utf8ToUtf16Le("[Set]\r\nScrName=Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x98\x80\r\n");
    struct Case {
        const char* name;
        std::string bytes, after;
        TextEncoding encoding;
    } cases[] = {
        {"utf-8", "[Set]\nScrName=Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x98\x80\n",
         "[Set]\nScrName=Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x98\x80\nAuthor=\xC3\xA9\n",
         TextEncoding::Utf8},
        {"utf-8 mark, CR", "\xEF\xBB\xBF[Set]\rScrName=Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x98\x80\r",
         "\xEF\xBB\xBF[Set]\rScrName=Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x98\x80\rAuthor=\xC3\xA9\r",
         TextEncoding::Utf8},
        {"utf-16", utf16,
         std::string("\xFF\xFE", 2) +
             Utf8ToUtf16Le("[Set]\r\nScrName=Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x98\x80\r\n"
                           "Author=\xC3\xA9\r\n"),
         TextEncoding::Utf16Le},
    };
    // Each document reads the same value, returns its bytes unchanged before any edit, and writes
    // the new line in its own encoding and line end: LF, lone CR or CRLF.
    for (const Case& c : cases) {
        IniDocument doc(c.bytes);
        EXPECT_EQ(doc.Encoding(), c.encoding) << c.name;
        EXPECT_EQ(doc.Value("Set", "ScrName"), "Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x98\x80") << c.name;
        EXPECT_EQ(doc.KeyNames("set"), TextList{"ScrName"}) << c.name;
        EXPECT_EQ(doc.Bytes(), c.bytes) << c.name;
        ASSERT_TRUE(doc.Set("Set", "Author", "\xC3\xA9")) << c.name;
        EXPECT_EQ(doc.Bytes(), c.after) << c.name;
    }
}

// Whatever follows a NUL in a value is dropped, even inside quotes, where the result is empty.
TEST(IniDocument, ValueEndsAtItsFirstNul) {
    const char text[] = "[Set]\nScrName=Good\0Rest\n[Caption]\nAddtionalText=\"\0\"\n";
    const IniDocument doc(std::string(text, sizeof text - 1));
    EXPECT_EQ(doc.Value("Set", "ScrName"), "Good");
    EXPECT_EQ(doc.Value("Caption", "AddtionalText"), "");
}

// Values that reading would trim or unquote are written in quotes, so each reads back exactly; the
// empty string and a lone quote round-trip too.
TEST(IniDocument, ValuesThatReadingWouldChangeAreQuoted) {
    IniDocument doc("[Set]\nScrName=x\n");
    for (const std::string value :
         {"  Name  ", " lead", "trail\t", "\"quoted\"", "'q'", "   ", "a \"b\" c", "\"", ""}) {
        ASSERT_TRUE(doc.Set("Set", "ScrName", value)) << value;
        EXPECT_EQ(doc.Value("Set", "ScrName"), value) << value;
    }
    ASSERT_TRUE(doc.Set("Set", "ScrName", "  Name  "));
    EXPECT_EQ(doc.Bytes(), "[Set]\nScrName=\"  Name  \"\n");
}

// A batch of edits gives the very bytes that the same edits one at a time give,
// and stops where a single edit would be refused.
TEST(IniDocument, EditsAtOnceEqualEditsOneByOne) {
    using Edit = IniDocument::Edit;
    const std::vector<Edit> edits = {
        {"Set", "ImageInterval", "10"},
        {"Set", "New", "a"},
        {"Caption", "X", "1"},
        {"set", "bare", "v"},
        {"Other", "K", "1"},
        {"Caption", "Y", "2"},
        {"Set", "NEW", "b"},
        {"Set", "Empty", "e"},
        {"Set", "Last", "l"},
        {"Set", "Bad", "line\nbreak"},
        {"Set", "After", "never"},
    };
    // The texts cover an empty document, a header without a line end, a leading mark, repeated
    // sections, a bare key with trailing spaces, a key before any section and a non-UTF-8 byte.
    for (const std::string text :
         {"", "[Set]", "[Set]\r\nImageInterval = 3 \r\nbare\r\n\r\n; c\r\n\r\n[Web]\r\nx=1",
          "\xEF\xBB\xBF[Set]\nEmpty=\n[set]\nLast=0\n[Caption]\nX=0", "[Set]\nbare  \n",
          "k=1\n[Web]\n[SET]\nImageInterval=0\n\n", "[Set]\nA=\xFC\n"}) {
        IniDocument one(text);
        std::size_t accepted = 0;
        for (const Edit& edit : edits) {
            // The value with a line break is refused, so every later edit is skipped too.
            if (!one.Set(edit.section, edit.key, edit.value)) break;
            ++accepted;
        }
        std::string batch;
        // Apply returns how many edits it took and puts the resulting bytes in batch.
        EXPECT_EQ(IniDocument(text).Apply(edits, batch), accepted) << text;
        EXPECT_EQ(batch, one.Bytes()) << text;
    }
}

} // namespace
} // namespace orvel
