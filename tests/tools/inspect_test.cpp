// orvel-inspect, run as a program: the fixed interface other tools rely on,
// answered by the saver's own start-up code.

#include "support/file_tree.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace orvel {
namespace {

using Json = nlohmann::json;

// Holds one run's outcome: `status` stays -1 when the pipe can't be opened or the program doesn't
// exit normally, and `out` gets only what it wrote to standard output.
struct InspectRun {
    int status = -1;
    std::string out;
};

// Runs orvel-inspect with the registry file `registry`; arguments are quoted for the shell.
InspectRun Inspect(const std::vector<std::string>& args,
                   const std::string& registry = "/nonexistent.reg") {
    // ORVEL_REGISTRY is set for this one command, so each test picks its own registry file; the
    // default names a path that doesn't exist.
    std::string command = "ORVEL_REGISTRY='" + registry + "' '" ORVEL_BINARY_DIR "/orvel-inspect'";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    // Standard error is thrown away, so `out` holds only the JSON the tests parse.
    command += " 2>/dev/null";
    InspectRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    // A signal-ended run reads as -1, so a crash is never mistaken for the usage exit code 2
    // checked below.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Each row gives the arguments after --command-line and the RunMode and ParentWindow expected
// back. A number that won't parse gives parent 0, and /p:1234 falls back to mode 1 although
// /c:1234 is taken.
TEST(Inspect, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        int mode, parent;
    } cases[] = {
        {{}, 1, 0},
        {{"/c:1234"}, 2, 0},
        {{"/s", "9"}, 3, 0},
        {{"/p", "1234"}, 4, 1234},
        {{"/p", "abc"}, 4, 0},
        {{"/a", "77"}, 5, 77},
        {{"/p:1234"}, 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--command-line"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const InspectRun run = Inspect(args);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(Json::parse(run.out), (Json{{"RunMode", c.mode}, {"ParentWindow", c.parent}}))
            << (c.args.empty() ? "(none)" : c.args[0]);
    }
    // An unknown option and --exe with no path both exit with 2.
    EXPECT_EQ(Inspect({"--bogus"}).status, 2);
    EXPECT_EQ(Inspect({"--exe"}).status, 2);
}

TEST(Inspect, LoadsAWindowsSettingsFileAsTheSaverWould) {
    test::FileTree tree;
    const std::string photos = tree.folder("Photos");
    tree.write("Photos/b.jpg", "");
    tree.write("Photos/a.gif", "");
    tree.write("res/sample/tune.mp3", "");
    // The registry's default value names the resource folder, and the test expects the
    // C:\Music\tune.mp3 entry to come back under res/sample/.
    const std::string registry =
        tree.write("registry.reg", "Windows Registry Editor Version 5.00\r\n\r\n"
                                   "[HKEY_CURRENT_USER\\Software\\Strandwick\\Holiday Pictures]\r\n"
                                   "@=\"" +
                                       tree.path("res") + "\"\r\n");
    // The file starts with a byte-order mark and uses CRLF line ends. It has a hex value, a
    // Latin-1 byte expected back as UTF-8, and a Position of 9 expected back as 0. A Web key with
    // ** is expected back with = in its place.
    const std::string settings =
        "\xEF\xBB\xBF[Set]\r\nImageInterval=0x0A\r\nStetchImage=1\r\nAutoRotate=0\r\n"
        "[Caption]\r\nFontName=Caf\xE9\r\nPosition=9\r\n"
        "[Transitions]\r\n30=0\r\n[Pictures]\r\n" +
        photos +
        "=1\r\n"
        "[Music]\r\nC:\\Music\\tune.mp3=1\r\n[Web]\r\nhttp://x/?a**b=1\r\n";
    tree.write("Holiday Pictures.002", settings);

    const InspectRun run = Inspect({"--exe", tree.path("HOLIDA~1.SCR")}, registry);
    ASSERT_EQ(run.status, 0);
    const Json json = Json::parse(run.out);
    EXPECT_EQ(json["exeFolder"], tree.root());
    EXPECT_EQ(json["settingsName"], "Holiday Pictures");
    EXPECT_EQ(json["settingsPath"], tree.root() + "Holiday Pictures.002");
    EXPECT_EQ(json["resourceFolder"], tree.path("res") + "/");
    const Json& s = json["settings"];
    // Pictures, Transitions and AutoRotate are expected outside "settings", in the lists,
    // transitions and options keys.
    EXPECT_EQ(s.size(), 63u);
    EXPECT_EQ(s["ImageInterval"], 10);
    EXPECT_EQ(s["StetchImage"], true);
    EXPECT_EQ(s["FontName"], "Caf\xC3\xA9");
    EXPECT_EQ(s["Position"], 0);
    EXPECT_EQ(s["ScrName"], "Screensaver Setting");
    EXPECT_FALSE(s.contains("Pictures") || s.contains("Transitions") || s.contains("AutoRotate"));
    EXPECT_EQ(json["options"].size(), 13u);
    EXPECT_EQ(json["options"]["ShuffleMode"], 0) << "a choice now, shown as its number";
    EXPECT_EQ(json["options"]["AutoRotate"], false);
    EXPECT_EQ(json["options"]["RemoteControl"], false) << "off unless the file sets it";
    EXPECT_EQ(json["options"]["FillMode"], 0);
    // 122 is one fewer than the 123 the garbage test gets from defaults, and 30=0 is this file's
    // only transition line.
    EXPECT_EQ(json["transitions"].size(), 122u);
    EXPECT_EQ(json["transitions"][0], 1);
    EXPECT_EQ(json["transitions"][9], 11);
    // The folder entry is expected to expand to its files in the order written, not in name order.
    EXPECT_EQ(json["lists"]["Pictures"], (Json{photos + "b.jpg", photos + "a.gif"}));
    EXPECT_EQ(json["lists"]["Music"], Json{tree.path("res/sample/tune.mp3")});
    EXPECT_EQ(json["lists"]["Web"], Json{"http://x/?a=b"});
    EXPECT_EQ(json["lists"]["Flash"], Json::array());
    EXPECT_EQ(tree.read("Holiday Pictures.002"), settings) << "loading never changes the file";
}

TEST(Inspect, GarbageSettingsGiveDefaults) {
    test::FileTree tree;
    std::string garbage;
    // Each byte is i*7919 mod 256. The header that follows lacks its closing bracket, and
    // ImageInterval is expected to stay at 3, not 5.
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919) % 256);
    garbage += "\n[Set\nImageInterval=5\n[Pictures]\n\0\0=1\n";
    tree.write("Junk.002", garbage);
    const InspectRun run = Inspect({"--exe", tree.path("Junk.scr")});
    ASSERT_EQ(run.status, 0);
    const Json json = Json::parse(run.out);
    EXPECT_EQ(json["settings"]["ImageInterval"], 3);
    EXPECT_EQ(json["transitions"].size(), 123u);
    EXPECT_EQ(tree.read("Junk.002"), garbage);
}

} // namespace
} // namespace orvel
