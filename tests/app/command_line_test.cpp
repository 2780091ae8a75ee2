// The command line's run modes and the dispatch that follows them.

#include "app/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvel {
namespace {

using Args = std::vector<std::string>;

// The cases expect the second character of the first argument to choose the mode, whatever its
// case. c gives 2. p or a give 4 or 5 when another argument follows, and 1 when alone, as
// "/p:1234" shows. Any other character gives 3. An argument too short for a second character gives
// 1. A window number that cannot be read leaves the parent 0 but keeps the mode.
TEST(CommandLine, ChoosesTheRunModeFromTheSecondCharacter) {
    struct Case {
        Args args;
        std::int32_t mode;
        HWND parent;
    } cases[] = {
        {{}, 1, 0},
        {{"/c"}, 2, 0},
        {{"/C"}, 2, 0},
        {{"-c"}, 2, 0},
        {{"/c:1234"}, 2, 0},
        {{"/c", "99"}, 2, 0},
        {{"/p"}, 1, 0},
        {{"/a"}, 1, 0},
        {{"/s"}, 3, 0},
        {{"/S"}, 3, 0},
        {{"-s"}, 3, 0},
        {{"/x"}, 3, 0},
        {{"xs"}, 3, 0},
        {{"/s", "1234"}, 3, 0},
        {{"/p", "1234"}, 4, 1234},
        {{"/P", "abc"}, 4, 0},
        {{"/p", "-5"}, 4, HWND(-5)},
        {{"/p", "12 34"}, 4, 0},
        {{"/p", "4294967295"}, 4, 0},
        {{"/a", "1234"}, 5, 1234},
        // The first character is one character however many bytes it takes.
        {{"\u2013c"}, 2, 0},
        {{"\u2014p", "1234"}, 4, 1234},
        {{"\u00E9s"}, 3, 0},
        {{"\xE9"
          "c"},
         2,
         0}, // a Windows-1252 byte is one character too
        {{"\u2013"}, 1, 0},
        {{"/\u00E9"}, 3, 0},
        {{"/a", "0"}, 5, 0},
        {{"/a", "abc"}, 5, 0},
        {{"/p:1234"}, 1, 0},
        {{""}, 1, 0},
        {{"/"}, 1, 0}, // no mode letter at all
    };
    for (const Case& c : cases) {
        const TCommandLine line = ReadCommandLine(c.args);
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(std::int32_t(line.RunMode), c.mode) << shown;
        EXPECT_EQ(line.ParentWindow, c.parent) << shown;
        // The foreground window is to be recorded exactly in mode 3, the show.
        EXPECT_EQ(line.RecordForeground, c.mode == 3) << shown;
    }
}

// A nonzero window id that fits in 32 bits, in hex with 0x or 0X or in decimal, gives the preview,
// even after "/c" or "--root". Otherwise the option is ignored: "--root" then falls to 3 because
// its second character, '-', is no mode letter. "-root" falls to 3 for the same reason with 'r'.
TEST(CommandLine, ADaemonsWindowIdOptionIsThePreviewAndRootAloneTheShow) {
    struct Case {
        Args args;
        std::int32_t mode;
        HWND parent;
    } cases[] = {
        {{"--root", "--window-id", "0x40001A"}, 4, 0x40001A}, // the settings panel
        {{"-window-id", "0X1f"}, 4, 0x1F},
        {{"-window-id", "4660"}, 4, 4660},
        {{"--window-id", "0xFFFFFFFF"}, 4, 0xFFFFFFFFu},
        {{"-root"}, 3, 0}, // the daemon
        {{"--root"}, 3, 0},
        // No window in it: the option is passed over and the letter rule holds.
        {{"--root", "--window-id", "0x0"}, 3, 0},
        {{"--root", "--window-id", "0x100000000"}, 3, 0},
        {{"--root", "--window-id", "-5"}, 3, 0},
        {{"--root", "--window-id", "0x"}, 3, 0},
        {{"--root", "--window-id"}, 3, 0},
        {{"/c", "--window-id", "12"}, 4, 12},
    };
    for (const Case& c : cases) {
        const TCommandLine line = ReadCommandLine(c.args);
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        EXPECT_EQ(std::int32_t(line.RunMode), c.mode) << shown;
        EXPECT_EQ(line.ParentWindow, c.parent) << shown;
    }
    // Help counts only when "--help" or "-help" is the first argument; "-h" does not count.
    EXPECT_TRUE(AsksForHelp({"--help"}));
    EXPECT_TRUE(AsksForHelp({"-help", "/s"}));
    EXPECT_FALSE(AsksForHelp({"/s", "--help"}));
    EXPECT_FALSE(AsksForHelp({"-h"}));
}

// Seams that write down what the dispatch did, in order.
struct Recorder {
    std::vector<std::string> calls;
    // Each seam appends a label, so the test checks the exact calls and their order. The password
    // change reports false, and the foreground window is 77.
    TRunModeSeams seams() {
        TRunModeSeams s;
        s.LoadSaverData = [this] { calls.push_back("load"); };
        s.RunSettingsDialog = [this] { calls.push_back("settings"); };
        s.RunShow = [this] { calls.push_back("show"); };
        // ParentWindow is read when the seam runs, so the label shows the window the dispatch
        // recorded.
        s.RunPreview = [this] { calls.push_back("preview " + std::to_string(ParentWindow)); };
        s.ChangeSaverPassword = [this](HWND owner) {
            calls.push_back("password " + std::to_string(owner));
            return false;
        };
        s.GetForegroundWindow = [this] {
            calls.push_back("get foreground");
            return HWND(77);
        };
        s.SetForegroundWindow = [this](HWND w) {
            calls.push_back("set foreground " + std::to_string(w));
        };
        return s;
    }
};

// Loading always comes first. The show takes the foreground window before loading and restores it
// after. "/p x" still previews with window 0, and "/a 0" loads but asks for no password change.
// Every run returns 0.
TEST(Startup, DispatchRunsOneModeInOrder) {
    struct Case {
        Args args;
        std::vector<std::string> calls;
    } cases[] = {
        {{}, {"load", "settings"}},
        {{"/c"}, {"load", "settings"}},
        {{"/s"}, {"get foreground", "load", "show", "set foreground 77"}},
        {{"/p", "42"}, {"load", "preview 42"}},
        {{"/p", "x"}, {"load", "preview 0"}},
        {{"/a", "42"}, {"load", "password 42"}},
        {{"/a", "0"}, {"load"}},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        EXPECT_EQ(RunSaver(c.args, recorder.seams()), 0);
        EXPECT_EQ(recorder.calls, c.calls) << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

TEST(Startup, AbsentSeamsDoNothingAndNoForegroundMeansNoRestore) {
    Recorder recorder;
    TRunModeSeams seams = recorder.seams();
    // A foreground of 0 leaves nothing to restore, so no "set foreground" call is expected.
    seams.GetForegroundWindow = [] { return HWND(0); };
    RunSaver({"/s"}, seams);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"load", "show"}));

    // Only the load seam is set; the rest are empty. RunSaver is expected to pass over them,
    // return 0, set the run mode to Show and leave the previous foreground at 0.
    TRunModeSeams bare;
    bare.LoadSaverData = [] {};
    EXPECT_EQ(RunSaver({"/s"}, bare), 0);
    EXPECT_EQ(RunMode, TRunMode::Show);
    EXPECT_EQ(PreviousForegroundWindow, 0u);
}

} // namespace
} // namespace orvel
