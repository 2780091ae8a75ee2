// The show's remote on a session bus of the test's own, steered by the bus's
// own command-line clients and a media-player controller, as a phone or a
// media key would: the steps change the picture and what the player tells
// of it, the pause is set and told, and Stop ends the show only while no
// password is in force.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "saver_process.h"

namespace orvel::test {
namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

struct Output {
    int status = -1;
    std::string text;
};

// Runs a shell command on the test's bus; its exit status and output (with
// the standard error).
Output Shell(const std::string& command) {
    Output out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.text.append(buffer, n);
    const int status = pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

class RemoteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.Ok()) << "no display server";
        ASSERT_TRUE(x.XDoTool({"mousemove", "0", "0"}));
        // A private session bus; the saver and the clients find it as a
        // desktop's are found.
        const Output bus = Shell("dbus-daemon --session --fork --print-address=1 --print-pid=1");
        std::istringstream lines(bus.text);
        std::getline(lines, address);
        lines >> busPid;
        ASSERT_EQ(bus.status, 0) << bus.text;
        ASSERT_GT(busPid, 0) << bus.text;
        const char* before = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (before) addressBefore = before;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    void TearDown() override {
        if (busPid > 0) kill(busPid, SIGTERM);
        if (addressBefore)
            setenv("DBUS_SESSION_BUS_ADDRESS", addressBefore->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    static std::string NameOf(const SaverProcess& show) {
        return "org.mpris.MediaPlayer2.orvelsaver.instance" + std::to_string(show.Pid());
    }
    static std::string BusNames() {
        return Shell("dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                     "/org/freedesktop/DBus org.freedesktop.DBus.ListNames")
            .text;
    }
    static Output Call(const SaverProcess& show, const std::string& method) {
        return Shell("dbus-send --session --print-reply --dest=" + NameOf(show) + " " + kPath +
                     " " + kPlayer + "." + method);
    }
    static std::string Get(const SaverProcess& show, const std::string& interface,
                           const std::string& property) {
        return Shell("gdbus call --session --dest " + NameOf(show) + " --object-path " + kPath +
                     " --method org.freedesktop.DBus.Properties.Get " + interface + " " + property)
            .text;
    }
    // The value of a string entry of the player's Metadata.
    static std::string MetadataEntry(const SaverProcess& show, const std::string& key) {
        const std::string metadata = Get(show, kPlayer, "Metadata");
        const std::string opening = "'" + key + "': <'";
        const std::size_t at = metadata.find(opening);
        if (at == std::string::npos) return "";
        const std::size_t from = at + opening.size();
        const std::size_t to = metadata.find('\'', from);
        return to == std::string::npos ? "" : metadata.substr(from, to - from);
    }
    static std::string Playback(const SaverProcess& show) {
        return Get(show, kPlayer, "PlaybackStatus");
    }

    // Waits for the first picture in `window` (the root: the show's own
    // window) and for the player on the bus.
    void WaitForRemote(const SaverProcess& show, Window window = 0) {
        ASSERT_TRUE(WaitUntil([&] { return Centre(window) == kRed; })) << "no picture on screen";
        ASSERT_TRUE(WaitUntil([&] {
            return BusNames().find('"' + NameOf(show) + '"') != std::string::npos;
        })) << "no player on the bus";
    }
    // The colour in the middle of `window`, or of the screen.
    std::uint32_t Centre(Window window = 0) const {
        if (!window) return x.Pixel(x.Root(), kWidth / 2, kHeight / 2);
        const std::vector<int> area = x.Geometry(window);
        return area.size() == 4 ? x.Pixel(window, area[2] / 2, area[3] / 2) : 0;
    }

    XDisplay x{kWidth, kHeight};
    std::string address;
    pid_t busPid = 0;
    std::optional<std::string> addressBefore;
};

TEST_F(RemoteTest, StepsPausesAndStopsTheShowAndTellsWhatItShows) {
    SaverFolder saver("RemoteControl=1\nImageInterval=1000");
    SaverProcess show(x, saver, {"/s"});
    const std::string changes = saver.Folder() + "/changes.log";
    const pid_t monitor = StartLogged(
        {"/usr/bin/dbus-monitor", "--session",
         "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'"},
        {"DBUS_SESSION_BUS_ADDRESS=" + address}, changes);
    WaitForRemote(show);

    EXPECT_NE(Get(show, "org.mpris.MediaPlayer2", "Identity").find("'Orvel Saver'"),
              std::string::npos);
    EXPECT_NE(Get(show, kPlayer, "CanGoNext").find("true"), std::string::npos);
    EXPECT_NE(Get(show, kPlayer, "CanSeek").find("false"), std::string::npos);
    EXPECT_NE(Get(show, kPlayer, "Metadata").find("'mpris:trackid': <objectpath '/"),
              std::string::npos);
    const std::string red = "file://" + saver.Folder() + "/red.bmp";
    const std::string green = "file://" + saver.Folder() + "/green.bmp";
    ASSERT_TRUE(WaitUntil([&] { return MetadataEntry(show, "xesam:url") == red; }))
        << Get(show, kPlayer, "Metadata");
    EXPECT_EQ(MetadataEntry(show, "mpris:artUrl"), red);
    EXPECT_EQ(MetadataEntry(show, "xesam:title"), "red.bmp") << "no caption: the file name";

    const struct {
        const char* method;
        std::uint32_t picture;
        const std::string& url;
    } steps[] = {{"Next", kGreen, green}, {"Previous", kRed, red}, {"Next", kGreen, green}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.method);
        ASSERT_EQ(Call(show, step.method).status, 0);
        EXPECT_TRUE(WaitUntil([&] { return Centre() == step.picture; }));
        EXPECT_TRUE(WaitUntil([&] { return MetadataEntry(show, "xesam:url") == step.url; }));
    }

    EXPECT_NE(Playback(show).find("'Playing'"), std::string::npos);
    const struct {
        const char* method;
        const char* status;
    } pauses[] = {{"Pause", "Paused"},    {"Pause", "Paused"},     {"Play", "Playing"},
                  {"Play", "Playing"},    {"PlayPause", "Paused"}, {"PlayPause", "Playing"},
                  {"PlayPause", "Paused"}};
    for (const auto& p : pauses) {
        SCOPED_TRACE(p.method);
        ASSERT_EQ(Call(show, p.method).status, 0);
        EXPECT_TRUE(WaitUntil([&] {
            return Playback(show).find(std::string("'") + p.status + "'") != std::string::npos;
        })) << Playback(show);
    }
    // A media-player controller finds the player by its name and steers it too.
    const std::string player = "playerctl --player=" + NameOf(show).substr(23) + " ";
    EXPECT_EQ(Shell(player + "status").text, "Paused\n");
    ASSERT_EQ(Shell(player + "play").status, 0);
    EXPECT_TRUE(WaitUntil([&] { return Shell(player + "status").text == "Playing\n"; }));
    ASSERT_EQ(Shell(player + "next").status, 0);
    EXPECT_TRUE(WaitUntil([&] { return Centre() == kRed; })) << "the list comes round";
    EXPECT_TRUE(WaitUntil([&] { return Shell(player + "metadata xesam:url").text == red + "\n"; }));

    // Every change was signalled, not only there to be asked for.
    std::ifstream log(changes);
    const std::string signalled((std::istreambuf_iterator<char>(log)), {});
    for (const std::string& seen : {std::string("\"PlaybackStatus\""), std::string("\"Paused\""),
                                    std::string("\"Playing\""), green, red})
        EXPECT_NE(signalled.find(seen), std::string::npos) << seen;
    if (monitor > 0) {
        kill(monitor, SIGTERM);
        waitpid(monitor, nullptr, 0);
    }

    // No password is in force: Stop ends the show, and asks for none.
    ASSERT_EQ(Call(show, "Stop").status, 0);
    EXPECT_EQ(show.WaitExit(), 0);
    EXPECT_TRUE(saver.Calls().empty());
}

TEST_F(RemoteTest, StopIsRefusedWhileAPasswordIsInForce) {
    SaverFolder saver("RemoteControl=1\nImageInterval=1000");
    saver.RequirePassword(true); // the dialog would let anyone through: it is never asked
    SaverProcess show(x, saver, {"/s"});
    WaitForRemote(show);

    const Output refused = Call(show, "Stop");
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.text.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos)
        << refused.text;
    ASSERT_EQ(Call(show, "Next").status, 0);
    EXPECT_TRUE(WaitUntil([&] { return Centre() == kGreen; })) << "the show goes on";
    EXPECT_TRUE(show.Running());
    EXPECT_TRUE(saver.Calls().empty()) << "the password is neither asked nor passed by";
    show.Signal(SIGTERM);
    EXPECT_EQ(show.WaitExit(), 0);
}

// The keys of a window another program lends never reach the show, and the
// preview reads none: the remote steps both.
TEST_F(RemoteTest, StepsThePreviewAndAShowInALentWindow) {
    const Window host = x.CreateWindow(x.Root(), 10, 10, 300, 220);
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
    } modes[] = {
        {"preview", {"/p", std::to_string(host)}, {}},
        {"lent window", {"-root"}, {"XSCREENSAVER_WINDOW=" + std::to_string(host)}},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        SaverFolder saver("RemoteControl=1\nImageInterval=1000");
        SaverProcess show(x, saver, mode.args, mode.env);
        WaitForRemote(show, host);
        ASSERT_EQ(Call(show, "Next").status, 0);
        EXPECT_TRUE(WaitUntil([&] { return Centre(host) == kGreen; }));
        EXPECT_EQ(MetadataEntry(show, "xesam:url"), "file://" + saver.Folder() + "/green.bmp");
        show.Signal(SIGTERM);
        EXPECT_EQ(show.WaitExit(), 0);
    }
}

TEST_F(RemoteTest, WithoutABusTheShowRunsAsBeforeAndSaysSoOnce) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    SaverFolder saver("RemoteControl=1\nImageInterval=1000\nKeyboardPress=0\nShowControls=1");
    const std::string errors = saver.Folder() + "/errors.log";
    SaverProcess show(x, saver, {"/s"}, {}, errors);
    ASSERT_TRUE(WaitUntil([&] { return Centre() == kRed; }));
    ASSERT_TRUE(x.XDoTool({"key", "Right"}));
    EXPECT_TRUE(WaitUntil([&] { return Centre() == kGreen; })) << "the keys still steer it";
    show.Signal(SIGTERM);
    EXPECT_EQ(show.WaitExit(), 0);
    std::ifstream log(errors);
    int remote = 0;
    for (std::string line; std::getline(log, line);)
        remote += line.find("remote control") != std::string::npos;
    EXPECT_EQ(remote, 1) << "one line on the log";
}

TEST_F(RemoteTest, WithTheKeyOffNothingIsPublished) {
    SaverFolder saver("ImageInterval=1000");
    SaverProcess show(x, saver, {"/s"});
    ASSERT_TRUE(WaitUntil([&] { return Centre() == kRed; }));
    // The show reads its settings before its first picture: a player would be
    // on the bus by now.
    EXPECT_EQ(BusNames().find("org.mpris.MediaPlayer2"), std::string::npos) << BusNames();
    show.Signal(SIGTERM);
    EXPECT_EQ(show.WaitExit(), 0);
}

// The saver itself following a watched folder, seen through what its
// player tells: a picture copied in joins the show without a restart, and
// once deleted it is never shown again.
TEST_F(RemoteTest, AWatchedFolderFollowsPicturesAddedAndRemoved) {
    TempFolder album;
    SaverFolder saver("RemoteControl=1\nWatchFolders=1\nImageInterval=1000",
                      album.Path().string() + "/=1\n");
    SaverProcess show(x, saver, {"/s"});
    WaitForRemote(show);
    const std::string yellow = album / "yellow.bmp";
    const std::string url = "file://" + yellow;
    // Written under another name and moved in, as a file manager's copy ends.
    WriteFile(album / ".partial", SolidBmp(120, 90, 0xFFFF00));
    std::filesystem::rename(album / ".partial", yellow);

    // Red, green, then the folder's pictures, in list order.
    auto stepsUntilShown = [&] {
        for (int step = 1; step <= 6; ++step) {
            if (Call(show, "Next").status != 0) return 0;
            if (WaitUntil([&] { return MetadataEntry(show, "xesam:url") == url; }, 1500))
                return step;
        }
        return 0;
    };
    const int steps = stepsUntilShown();
    EXPECT_GT(steps, 0) << "the new picture never came";
    EXPECT_TRUE(WaitUntil([&] { return Centre() == 0xFFFF00; }));

    std::filesystem::remove(yellow);
    std::this_thread::sleep_for(std::chrono::seconds(3)); // the change taken up
    for (int step = 0; step < 4; ++step) {
        ASSERT_EQ(Call(show, "Next").status, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_NE(MetadataEntry(show, "xesam:url"), url) << "a deleted picture came back";
    }
    EXPECT_TRUE(show.Running());
    show.Signal(SIGTERM);
    EXPECT_EQ(show.WaitExit(), 0);
}

} // namespace
} // namespace orvel::test
