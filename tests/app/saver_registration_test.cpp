// Listing a saver in ~/.xscreensaver's programs and as a MATE theme. The
// settings files under xscreensaver/ were written by XScreenSaver 6.06's own
// settings panel: written_by_panel as it writes a fresh file, and
// rewritten_by_panel after a saver registered here was in the list when the
// panel wrote the file again (it wraps the long entry over three lines and
// turns "-root" into "--root").

#include "app/saver_registration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace orvel {
namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(ORVEL_SOURCE_DIR "/tests/app/xscreensaver/") + name,
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The saver rewritten_by_panel lists.
const std::string kListed = "/home/ada/My savers/it's a \"show\" $HOME/Show.scr";

std::string WithoutLines(std::string text, const std::string& lines) {
    const std::size_t at = text.find(lines);
    return at == std::string::npos ? "(not found)" : text.erase(at, lines.size());
}

TEST(XScreenSaverList, AnEntryIsOneLineAddedAtTheEndAndTakenBackByteForByte) {
    const std::string written = Fixture("written_by_panel");
    ASSERT_FALSE(written.empty());
    const std::optional<std::string> added = WithProgram(written, kListed, "Holiday");
    ASSERT_TRUE(added);
    const std::string line = "  \"Holiday\"  " + XScreenSaverCommand(kListed) + " \\n\\\n";
    // After the last entry, before the empty line that ends the list.
    EXPECT_NE(added->find("squirtorus --root\t\t\t    \\n\\\n" + line + "\n\npointerHysteresis"),
              std::string::npos);
    EXPECT_EQ(WithoutLines(*added, line), written);
    EXPECT_EQ(WithoutProgram(*added, kListed), written);
    EXPECT_FALSE(WithoutProgram(written, kListed)) << "not listed";
}

TEST(XScreenSaverList, FindsTheEntryTheSettingsPanelRewrapped) {
    const std::string rewritten = Fixture("rewritten_by_panel");
    const std::string wrapped = rewritten.substr(rewritten.find(" \"Holiday at the sea"));
    const std::string entry = wrapped.substr(0, wrapped.find('\n', wrapped.find("--root")) + 1);
    ASSERT_EQ(std::count(entry.begin(), entry.end(), '\n'), 3) << entry;

    EXPECT_EQ(WithoutProgram(rewritten, kListed), WithoutLines(rewritten, entry));
    // Listed again under another name: the entry keeps its place and its
    // line breaks around it.
    const std::optional<std::string> renamed = WithProgram(rewritten, kListed, "Sea");
    ASSERT_TRUE(renamed);
    const std::string words = entry.substr(1, entry.find("--root") + 5);
    std::string expected = rewritten;
    expected.replace(expected.find(words), words.size(),
                     "\"Sea\"  " + XScreenSaverCommand(kListed));
    EXPECT_EQ(renamed, expected);
    EXPECT_EQ(WithoutProgram(*renamed, kListed), WithoutLines(rewritten, entry));
    EXPECT_FALSE(WithoutProgram(rewritten, "/home/ada/My savers/Show.scr"));
}

TEST(XScreenSaverList, ListsWrittenByHand) {
    const std::string saver = "/s/Show.scr";
    // A list whose last line does not go on gets a backslash there; taken
    // back, the entry leaves an empty line, which ends the list as well.
    struct Case {
        const char* name;
        std::string before, added, removed; // "" added: no programs list to edit
    } cases[] = {
        {"one line", "mode: one\nprograms: \"Other\" other -root \\n\nlock: False\n",
         "mode: one\nprograms: \"Other\" other -root \\n\\\n  \"S\"  /s/Show.scr -root \\n\n"
         "lock: False\n",
         "mode: one\nprograms: \"Other\" other -root \\n\\\n\nlock: False\n"},
        {"last entry without a line break",
         "programs: \\\n  other -root \\n\\\n  more -root\nlock: False\n",
         "programs: \\\n  other -root \\n\\\n  more -root \\n\\\n  \"S\"  /s/Show.scr -root "
         "\\n\nlock: False\n",
         "programs: \\\n  other -root \\n\\\n  more -root \\n\\\n\nlock: False\n"},
        {"empty list", "programs:\n", "programs:\\\n  \"S\"  /s/Show.scr -root \\n\n",
         "programs:\\\n\n"},
        {"key in any case, the last one counts", "Programs: a \\n\\\n\nPROGRAMS: \\\n\n",
         "Programs: a \\n\\\n\nPROGRAMS: \\\n  \"S\"  /s/Show.scr -root \\n\\\n\n",
         "Programs: a \\n\\\n\nPROGRAMS: \\\n\n"},
        {"no list", "mode: one\n# programs: a \\n\n", "", ""},
        {"a list only in a comment", "!programs: a\n", "", ""},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> added = WithProgram(c.before, saver, "S");
        EXPECT_EQ(added.value_or(""), c.added) << c.name;
        if (added) {
            EXPECT_EQ(WithoutProgram(*added, saver).value_or(""), c.removed) << c.name;
        }
    }
}

TEST(XScreenSaverList, SelectedKeepsChoosingItsSaver) {
    const std::string list =
        "selected:\t3\nprograms: \\\n  a -root \\n\\\n  /s/Show.scr -root \\n\\\n"
        "- GL: \"S\" '/s/Show.scr' --root \\n\\\n  b -root \\n\\\n"
        "  c -root \\n\\\n\n";
    EXPECT_EQ(WithoutProgram(list, "/s/Show.scr"),
              "selected:\t1\nprograms: \\\n  a -root \\n\\\n  b -root \\n\\\n  c -root \\n\\\n\n");
    // Chosen before the entries that go, or nothing chosen: left alone.
    for (const char* selected : {"selected: 0\n", "selected:\t-1\n", "selected:\n"}) {
        const std::string text = selected + list.substr(list.find('\n') + 1);
        const std::optional<std::string> removed = WithoutProgram(text, "/s/Show.scr");
        ASSERT_TRUE(removed);
        EXPECT_EQ(removed->substr(0, removed->find('\n') + 1), selected);
    }
}

// The path of an entry's command, as the daemon's /bin/sh reads it back.
std::string ShellWord(const std::string& command) {
    char script[] = "/tmp/orvel-shell-word-XXXXXX";
    const int fd = mkstemp(script);
    if (fd < 0) return "(no script)";
    const std::string text = "printf %s " + command.substr(0, command.rfind(" -root")) + "\n";
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    std::string out;
    if (FILE* shell = written ? popen(("/bin/sh " + std::string(script)).c_str(), "r") : nullptr) {
        char buffer[512];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, shell))
            out.append(buffer, n);
        pclose(shell);
    }
    unlink(script);
    return out;
}

TEST(XScreenSaverList, TheShellReadsThePathBackWhateverItHolds) {
    const std::string paths[] = {"/plain/Show.scr", kListed,
                                 "/a  b/`x`;|&<>*?[]{}~#=!/\u00FC/Show.scr", "/''/\"\"/Show.scr"};
    for (const std::string& path : paths) {
        const std::string command = XScreenSaverCommand(path);
        EXPECT_EQ(ShellWord(command), path) << command;
        // Nothing the settings panel would change when it writes the list back.
        EXPECT_EQ(command.find_first_of("\\\t"), std::string::npos) << command;
        EXPECT_EQ(command.find(' '), command.rfind(" -root")) << command;
    }
    EXPECT_EQ(XScreenSaverCommand("/plain/Show.scr"), "/plain/Show.scr -root");
}

TEST(MateTheme, ExecQuotesThePathAsDesktopEntriesDo) {
    const std::string entry = ThemeEntry(kListed, "Holiday", kThemeLauncher);
    EXPECT_NE(entry.find("\nExec=/usr/libexec/xscreensaver/orvelsaver-theme "
                         "\"/home/ada/My savers/it's a \\\\\"show\\\\\" \\\\$HOME/Show.scr\"\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nCategories=Screensaver;\n"), std::string::npos);
    EXPECT_NE(ThemeEntry("/s/Show.scr", "S", kThemeLauncher)
                  .find("\nExec=" + std::string(kThemeLauncher) + " /s/Show.scr\n"),
              std::string::npos);
    // One theme per saver: named after the link, told apart by its folder.
    EXPECT_EQ(ThemeFileName("/s/Show.scr").rfind("orvelsaver-show-", 0), 0u);
    EXPECT_NE(ThemeFileName("/s/Show.scr"), ThemeFileName("/t/Show.scr"));
    EXPECT_EQ(ThemeFileName(kListed), ThemeFileName(kListed));
    EXPECT_EQ(ThemeFileName("/s/\u00FC b!.scr")
                  .find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-."),
              std::string::npos);
}

} // namespace
} // namespace orvel
