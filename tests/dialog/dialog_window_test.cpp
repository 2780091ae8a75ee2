// The settings dialog as the user meets it: the saver started with /c on a
// private X server, driven with xdotool, watched through screenshots.

#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Status) clash with it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "font_leaks.h"
#include "support/file_tree.h"
#include "support/xvfb_server.h"

extern char** environ;

namespace orvel {
namespace {

namespace fs = std::filesystem;

// Runs a command of the test's own making; its standard output.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The "key=value" line of a key in a settings file, without its line end.
std::string LineOf(const std::string& settings, const std::string& key) {
    size_t at = settings.find("\n" + key + "=");
    if (at == std::string::npos) return {};
    size_t end = settings.find_first_of("\r\n", at + 1);
    return settings.substr(at + 1, end - at - 1);
}

struct Screenshot {
    int Width = 0;
    int Height = 0;
    std::string Pixels; // RGB rows

    // Pixels in the rectangle that are plainly red, as the alert's text is.
    int RedPixels(int left, int top, int width, int height) const {
        int count = 0;
        for (int y = top; y < top + height && y < Height; ++y) {
            const unsigned char* p =
                reinterpret_cast<const unsigned char*>(Pixels.data()) + (y * Width + left) * 3;
            for (int x = left; x < left + width && x < Width; ++x, p += 3)
                count += p[0] > 160 && p[1] < 90 && p[2] < 90;
        }
        return count;
    }
};

class DialogWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Server = new test::XvfbServer(); }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(Server->Running()) << "Xvfb did not start";
        fs::path saver = fs::path(ORVEL_BINARY_DIR) / "orvelsaver";
        if (!fs::exists(saver)) GTEST_SKIP() << "the saver is not built";
        // The example saver's settings; its pictures do not matter to the
        // dialog, so a stand-in for the picture tool skips drawing them.
        fs::permissions(Tree.write("bin/convert", "#!/bin/sh\nexit 0\n"), fs::perms::owner_all);
        std::string make = "PATH='" + Tree.path("bin") +
                           "':\"$PATH\" bash '" ORVEL_SOURCE_DIR "/examples/make_example.sh' '" +
                           Tree.root() + "' >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
        ASSERT_TRUE(fs::exists(Tree.path("Example.002")));
        fs::create_symlink(saver, Tree.path("Example.scr"));
        FBefore = Tree.read("Example.002");
    }

    void TearDown() override {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }

    std::string Settings() const { return Tree.read("Example.002"); }
    std::string Env() const { return "DISPLAY=" + Server->Display() + " "; }

    // Starts the saver with /c and waits for its dialog to map.
    void OpenDialog() {
        std::string display = "DISPLAY=" + Server->Display();
        std::string program = Tree.path("Example.scr");
        std::string leaks =
            "LSAN_OPTIONS=suppressions=" + Tree.write("font_leaks.supp", kFontLeakSuppressions);
        std::vector<char*> env;
        for (char** e = environ; *e; ++e) {
            std::string_view entry(*e);
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("LSAN_OPTIONS=", 0) != 0)
                env.push_back(*e);
        }
        env.push_back(display.data());
        env.push_back(leaks.data());
        env.push_back(nullptr);
        char arg[] = "/c";
        char* argv[] = {program.data(), arg, nullptr};
        ASSERT_EQ(posix_spawn(&FPid, program.c_str(), nullptr, nullptr, argv, env.data()), 0);
        std::string found = Capture(Env() + "timeout 30 xdotool search --sync --onlyvisible --name "
                                            "'^Image Saver Setting$' 2>/dev/null");
        FWindow = std::strtoul(found.c_str(), nullptr, 10);
        ASSERT_NE(FWindow, 0u) << "the dialog did not appear";
    }

    void Click(int x, int y) {
        std::string command = Env() + "xdotool mousemove --window " + std::to_string(FWindow) +
                              " " + std::to_string(x) + " " + std::to_string(y) + " click 1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Keys go to the window under the pointer, as real ones do; events sent to
    // a window directly are marked as synthetic and ignored.
    void Keys(const std::string& keys) {
        std::string command = Env() + "xdotool key " + keys;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    void Type(const std::string& text) {
        std::string command = Env() + "xdotool type '" + text + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    Screenshot Shoot() const {
        Screenshot shot;
        std::string ppm = Capture(Env() + "import -window " + std::to_string(FWindow) +
                                  " -depth 8 ppm:- 2>/dev/null");
        std::istringstream in(ppm);
        std::string magic;
        int maxValue = 0;
        in >> magic >> shot.Width >> shot.Height >> maxValue;
        in.get();
        if (magic != "P6" || maxValue != 255) return {};
        shot.Pixels = ppm.substr(static_cast<size_t>(in.tellg()));
        if (shot.Pixels.size() < static_cast<size_t>(shot.Width * shot.Height * 3)) return {};
        return shot;
    }

    // The dialog repaints on its own time: look again until the condition
    // holds, or give up after a generous limit.
    bool WaitForScreen(const std::function<bool(const Screenshot&)>& holds) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            if (holds(Shoot())) return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    // Waits for the saver to end; its exit status, or -1 when it is still
    // running after a generous limit.
    int WaitForExit() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(FPid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (done != FPid) return -1;
        FPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The close box as the window manager reports it.
    void PressCloseBox() {
        Display* display = XOpenDisplay(Server->Display().c_str());
        ASSERT_NE(display, nullptr);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = FWindow;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, FWindow, False, NoEventMask, &event);
        XCloseDisplay(display);
    }

    static test::XvfbServer* Server;
    test::FileTree Tree;
    std::string FBefore;
    pid_t FPid = -1;
    unsigned long FWindow = 0;
};
test::XvfbServer* DialogWindowTest::Server = nullptr;

// Places on the dialog, in client coordinates.
constexpr int kExitConditionsTab[] = {90, 73};
constexpr int kMouseMoveCheck[] = {56, 126};
constexpr int kMousePressCheck[] = {56, 150};
constexpr int kKeyboardCheck[] = {56, 174};
constexpr int kAlert[] = {295, 102, 94, 133};
constexpr int kStretchRadio[] = {320, 133};
constexpr int kShuffleRadio[] = {320, 185};
constexpr int kIntervalEdit[] = {165, 157};
constexpr int kOkButton[] = {280, 284};
constexpr int kCancelButton[] = {360, 284};
constexpr int kMoreTab[] = {253, 73};
constexpr int kShowControlsCheck[] = {228, 230};

bool AlertShown(const Screenshot& shot) {
    return shot.RedPixels(kAlert[0], kAlert[1], kAlert[2], kAlert[3]) > 30;
}
bool AlertHidden(const Screenshot& shot) {
    return shot.Width == 412 && shot.RedPixels(kAlert[0], kAlert[1], kAlert[2], kAlert[3]) == 0;
}

TEST_F(DialogWindowTest, OpensWithTheExampleValuesAndOkWritesThem) {
    OpenDialog();
    Screenshot shot = Shoot();
    EXPECT_EQ(shot.Width, 412);
    EXPECT_EQ(shot.Height, 304);
    Click(kOkButton[0], kOkButton[1]);
    EXPECT_EQ(WaitForExit(), 0);

    // Every option the dialog shows comes back as the example has it; the
    // caption box stands for ForceHide, which the example leaves at false.
    std::string after = Settings();
    for (const char* key : {"ScrName", "ImageInterval", "EffectSpeed", "RandomImage", "StetchImage",
                            "BackgroundColor", "PlayMusic", "MouseMove", "MousePress",
                            "KeyboardPress", "ShowCursor", "Position", "FontName"}) {
        std::string line = LineOf(FBefore, key);
        ASSERT_FALSE(line.empty()) << key << " is not in the example";
        EXPECT_EQ(LineOf(after, key), line);
    }
    EXPECT_EQ(LineOf(after, "ForceHide"), "ForceHide=0");
    EXPECT_NE(after.find("[Pictures]\r\n"), std::string::npos);
}

TEST_F(DialogWindowTest, AlertFollowsTheBoxesAndCancelWritesNothing) {
    OpenDialog();
    Click(kExitConditionsTab[0], kExitConditionsTab[1]);
    EXPECT_TRUE(WaitForScreen(AlertHidden));
    // The example ends on the mouse and the keyboard; take all three away.
    for (const int* box : {kMouseMoveCheck, kMousePressCheck, kKeyboardCheck})
        Click(box[0], box[1]);
    EXPECT_TRUE(WaitForScreen(AlertShown)) << "the alert did not appear";
    Click(kKeyboardCheck[0], kKeyboardCheck[1]);
    EXPECT_TRUE(WaitForScreen(AlertHidden)) << "the alert did not go";

    Click(kCancelButton[0], kCancelButton[1]);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(Settings(), FBefore);
}

TEST_F(DialogWindowTest, EnterIsOkAndWritesWhatTheControlsShow) {
    OpenDialog();
    Click(kStretchRadio[0], kStretchRadio[1]);
    Click(kShuffleRadio[0], kShuffleRadio[1]);
    Click(kIntervalEdit[0], kIntervalEdit[1]);
    Keys("ctrl+a");
    Type("45");
    Keys("Return");
    EXPECT_EQ(WaitForExit(), 0);

    std::string after = Settings();
    for (const char* line : {"StetchImage=1", "RandomImage=1", "ImageInterval=45", "EffectSpeed=2"})
        EXPECT_NE(after.find(std::string(line) + "\r\n"), std::string::npos) << line;
}

// On the "More" page, the box the person ticks is the one key of our own
// that OK adds to the file.
TEST_F(DialogWindowTest, MorePageAddsOnlyTheOptionTicked) {
    OpenDialog();
    Click(kMoreTab[0], kMoreTab[1]);
    Click(kShowControlsCheck[0], kShowControlsCheck[1]);
    Click(kOkButton[0], kOkButton[1]);
    EXPECT_EQ(WaitForExit(), 0);

    std::string after = Settings();
    EXPECT_EQ(LineOf(after, "ShowControls"), "ShowControls=1");
    for (const char* key : {"AutoRotate", "FolderFormats", "Subfolders", "FolderOrder",
                            "ShuffleMode", "CaptionOutline", "CaptionTokens", "FillMode", "PanZoom",
                            "RemoteControl", "WatchFolders", "PairPortraits"})
        EXPECT_EQ(LineOf(after, key), "") << key;
}

TEST_F(DialogWindowTest, CloseBoxWritesNothing) {
    OpenDialog();
    Click(kStretchRadio[0], kStretchRadio[1]);
    PressCloseBox();
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(Settings(), FBefore);
}

} // namespace
} // namespace orvel
