// The session-independent parts of idle mode's set-up: which source is tried,
// the command line, and the start-up entries --enable writes.
#include "idle/idle_options.h"
#include "idle/idle_startup.h"
#include "idle/source_choice.h"
#include "support/file_tree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvel {
namespace {

using Kind = IdleSourceKind;

// Gives the idle sources to try, in order, for each session. A GNOME entry in CurrentDesktop puts
// the Mutter monitor first, including as one colon-separated part such as "ubuntu:GNOME", but
// "GNOMEish" does not match. A forced kind overrides the session, and an unknown forced value or a
// tty session yields no source.
TEST(IdleSourceOrder, FromTheSessionEnvironment) {
    struct Case {
        SessionEnvironment env;
        std::vector<Kind> order;
    } cases[] = {
        {{"wayland", "GNOME", "wayland-0", ":0", ""}, {Kind::MutterIdleMonitor, Kind::WaylandIdle}},
        {{"x11", "ubuntu:GNOME", "", ":0", ""}, {Kind::MutterIdleMonitor, Kind::X11ScreenSaver}},
        {{"wayland", "KDE", "wayland-0", ":1", ""}, {Kind::WaylandIdle}},
        {{"", "sway", "wayland-1", "", ""}, {Kind::WaylandIdle}},
        {{"x11", "i3", "", ":0", ""}, {Kind::X11ScreenSaver}},
        {{"tty", "", "", "", ""}, {}},
        {{"x11", "GNOMEish", "", ":0", ""}, {Kind::X11ScreenSaver}},
        {{"wayland", "GNOME", "wayland-0", "", "x11"}, {Kind::X11ScreenSaver}},
        {{"", "", "", "", "nonsense"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdleSourceOrder(c.env), c.order) << c.env.CurrentDesktop << " " << c.env.Forced;
}

// Arguments start after the program name. A --after must be followed by a positive whole number.
// Only one saver path, and only one of --enable and --disable, is accepted, and any unknown option
// is an error.
TEST(IdleOptions, CommandLines) {
    using A = IdleOptions::Action;
    struct Case {
        std::vector<std::string> args;
        A what;
        std::string saver;
        std::optional<int> after;
        bool error;
    } cases[] = {
        {{"--idle"}, A::Run, "", {}, false},
        {{"--idle", "/x/My Show.scr", "--after", "90"}, A::Run, "/x/My Show.scr", 90, false},
        {{"--idle", "--status"}, A::Status, "", {}, false},
        {{"--idle", "--after", "5", "--enable"}, A::Enable, "", 5, false},
        {{"--idle", "--disable"}, A::Disable, "", {}, false},
        {{"--idle", "--after"}, A::Run, "", {}, true},
        {{"--idle", "--after", "0"}, A::Run, "", {}, true},
        {{"--idle", "--after", "ten"}, A::Run, "", {}, true},
        {{"--idle", "--enable", "--disable"}, A::Disable, "", {}, true},
        {{"--idle", "a.scr", "b.scr"}, A::Run, "a.scr", {}, true},
        {{"--idle", "--bogus"}, A::Run, "", {}, true},
    };
    for (const Case& c : cases) {
        const IdleOptions o = ReadIdleOptions(c.args);
        const std::string line = testing::PrintToString(c.args);
        EXPECT_EQ(!o.Error.empty(), c.error) << line << ": " << o.Error;
        if (c.error) continue;
        EXPECT_EQ(o.What, c.what) << line;
        EXPECT_EQ(o.Saver, c.saver) << line;
        EXPECT_EQ(o.AfterSeconds, c.after) << line;
        // The start-up entries run the same choice again.
        std::vector<std::string> again = IdleRunCommand("orvelsaver", o);
        again.erase(again.begin());
        const IdleOptions reread = ReadIdleOptions(again);
        EXPECT_EQ(reread.Saver, o.Saver) << line;
        EXPECT_EQ(reread.AfterSeconds, o.AfterSeconds) << line;
    }
}

TEST(IdleStartup, ExecLinesQuoteWhatTheirReadersSplit) {
    const std::vector<std::string> command{"/opt/o s/orvelsaver", "--idle",
                                           "/p/50% \"x\" $HOME.scr"};
    // The systemd unit line doubles % and $ and backslash-escapes quotes inside a quoted argument.
    // The autostart line also doubles %, but escapes $ with a backslash instead.
    EXPECT_NE(IdleUnitText(command).find(
                  "ExecStart=\"/opt/o s/orvelsaver\" --idle \"/p/50%% \\\"x\\\" $$HOME.scr\"\n"),
              std::string::npos)
        << IdleUnitText(command);
    EXPECT_NE(IdleAutostartText(command).find(
                  "Exec=\"/opt/o s/orvelsaver\" --idle \"/p/50%% \\\"x\\\" \\$HOME.scr\"\n"),
              std::string::npos)
        << IdleAutostartText(command);
}

// systemctl as a list of the calls made, answering is-active with `session`.
struct FakeSystemctl {
    int session = 0;
    std::vector<std::string> calls;
    // The lambda captures this, so the FakeSystemctl must outlive every runner it hands out. Each
    // call is recorded as its arguments joined by spaces.
    SystemctlRunner Runner() {
        return [this](const std::vector<std::string>& args) {
            std::string line;
            for (const std::string& a : args)
                line += (line.empty() ? "" : " ") + a;
            calls.push_back(line);
            return line.find("is-active") != std::string::npos ? session : 0;
        };
    }
};

// An is-active answer of 0 makes enable write the systemd user unit and enable it now. An answer
// of 3 makes it write an autostart entry instead. After disable, the unit must still exist only
// when the user wrote it.
TEST(IdleStartup, EnableWritesTheEntryTheSessionRunsAndDisableTakesItBack) {
    for (const int session : {0, 3}) {
        test::FileTree tree;
        const IdleStartupFolders folders{tree.path("systemd/user"), tree.path("autostart")};
        const std::string unit = folders.UserUnits + "/" + kIdleUnitName;
        const std::string entry = folders.Autostart + "/" + kIdleAutostartName;
        FakeSystemctl systemctl;
        systemctl.session = session;
        bool ok = false;
        EnableIdleStartup(folders, {"/usr/bin/orvelsaver", "--idle"}, systemctl.Runner(), ok);
        EXPECT_TRUE(ok);
        const bool viaUnit = session == 0;
        EXPECT_EQ(std::filesystem::exists(unit), viaUnit);
        EXPECT_EQ(std::filesystem::exists(entry), !viaUnit);
        if (viaUnit) {
            EXPECT_NE(std::find(systemctl.calls.begin(), systemctl.calls.end(),
                                "--user enable --now orvelsaver-idle.service"),
                      systemctl.calls.end());
        }
        // A file of the same name the user wrote is never removed.
        if (!viaUnit) tree.write("systemd/user/orvelsaver-idle.service", "[Unit]\n");
        systemctl.calls.clear();
        DisableIdleStartup(folders, systemctl.Runner());
        // Disable asks systemctl to disable the unit first, whichever way enable went.
        EXPECT_EQ(systemctl.calls.front(), "--user disable --now orvelsaver-idle.service");
        EXPECT_FALSE(std::filesystem::exists(entry));
        EXPECT_EQ(std::filesystem::exists(unit), !viaUnit);
    }
}

} // namespace
} // namespace orvel
