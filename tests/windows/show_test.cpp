// The show under a display server of its own: it covers the screen, shows the
// pictures, ends on the configured input after the password check, and gives
// the foreground back.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "saver_process.h"

namespace orvel::test {
namespace {

constexpr int kWidth = 640, kHeight = 480;

class ShowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.Ok()) << "no display server";
        // The pointer rests where the show's window will not see it move.
        ASSERT_TRUE(x.XDoTool({"mousemove", "0", "0"}));
    }

    std::uint32_t Centre() const { return x.Pixel(x.Root(), kWidth / 2, kHeight / 2); }
    std::vector<std::uint32_t> Samples(const std::vector<std::pair<int, int>>& points) const {
        std::vector<std::uint32_t> colours;
        for (auto [px, py] : points)
            colours.push_back(x.Pixel(x.Root(), px, py));
        return colours;
    }

    // Waits until the show is up with its first picture.
    void WaitForShow() {
        ASSERT_TRUE(WaitUntil([&] { return Centre() == kRed; })) << "no picture on screen";
    }

    // Waits until the stand-in has been asked `count` times in all.
    bool WaitForCalls(SaverFolder& saver, std::size_t count) {
        return WaitUntil([&] { return saver.Calls().size() >= count; });
    }

    XDisplay x{kWidth, kHeight};
};

TEST_F(ShowTest, CoversTheScreenShowsThePicturesAndEndsOnAKey) {
    const Window before = x.CreateWindow(x.Root(), 10, 10, 50, 50);
    XSetInputFocus(x.Connection(), before, RevertToParent, CurrentTime);
    XSync(x.Connection(), False);
    SaverFolder saver;
    SaverProcess show(x, saver, {"/s"});

    WaitForShow();
    const Window window = x.FindWindow("Screen Show");
    ASSERT_NE(window, 0u);
    EXPECT_EQ(x.Geometry(window), (std::vector<int>{0, 0, kWidth, kHeight}));
    // The red picture is 200 x 100 and centred; the rest is the background.
    EXPECT_TRUE(WaitUntil([&] {
        return Samples({{kWidth / 2 - 99, kHeight / 2 - 49},
                        {kWidth / 2 + 99, kHeight / 2 + 49},
                        {kWidth / 2, kHeight / 2 - 51},
                        {kWidth / 2 - 101, kHeight / 2},
                        {0, 0},
                        {kWidth - 1, kHeight - 1}}) ==
               std::vector<std::uint32_t>{kRed, kRed, kBlue, kBlue, kBlue, kBlue};
    })) << "the first picture in full";
    // The next picture, 100 x 200, a second after the first transition.
    EXPECT_TRUE(WaitUntil([&] {
        return Samples({{kWidth / 2 - 49, kHeight / 2 - 99},
                        {kWidth / 2 + 49, kHeight / 2 + 99},
                        {kWidth / 2 - 51, kHeight / 2},
                        {kWidth / 2, kHeight / 2 - 101}}) ==
               std::vector<std::uint32_t>{kGreen, kGreen, kBlue, kBlue};
    })) << "the second picture in full";

    ASSERT_TRUE(x.XDoTool({"key", "a"}));
    EXPECT_EQ(show.WaitExit(), 0);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x.Connection(), &focus, &revert);
    EXPECT_EQ(focus, before) << "the foreground window is given back";
}

TEST_F(ShowTest, SixMouseMovesInAPeriodAreToleratedTheSeventhEnds) {
    SaverFolder saver("MouseMove=1");
    saver.RequirePassword(false); // every attempt to end is noted and refused
    SaverProcess show(x, saver, {"/s"});
    WaitForShow();

    ASSERT_TRUE(
        x.XDoTool({"mousemove", "10", "10", "mousemove", "20", "20", "mousemove", "30", "30",
                   "mousemove", "40", "40", "mousemove", "50", "50", "mousemove", "60", "60"}));
    // A key goes through the same queue after the moves: once its attempt is
    // noted, the moves have been seen.
    ASSERT_TRUE(x.XDoTool({"key", "a"}));
    ASSERT_TRUE(WaitForCalls(saver, 1));
    EXPECT_EQ(saver.Calls().size(), 1u) << "six moves must not try to end the show";

    // The refused attempt gave six moves back; seven in one period end the
    // show. A burst that straddles the 2 s timer's tick is sent again.
    bool attempted = false;
    for (int burst = 0; burst < 3 && !attempted; ++burst) {
        std::vector<std::string> moves;
        for (int i = 1; i <= 7; ++i) {
            moves.insert(moves.end(), {"mousemove", std::to_string(100 + 10 * i + burst),
                                       std::to_string(100 + 10 * i)});
        }
        ASSERT_TRUE(x.XDoTool(moves));
        attempted = WaitUntil([&] { return saver.Calls().size() >= 2; }, 1500);
    }
    EXPECT_TRUE(attempted) << "the seventh move tries to end the show";
    EXPECT_TRUE(show.Running()) << "a refused password keeps the show";

    saver.SetPasswordAnswer(true);
    ASSERT_TRUE(x.XDoTool({"key", "a"}));
    EXPECT_EQ(show.WaitExit(), 0);
}

TEST_F(ShowTest, PointerShowsForThePasswordDialogAndHidesAgainWhenRefused) {
    SaverFolder saver;
    saver.RequirePassword(false);
    WriteFile(saver.Folder() + "/verify-hold", "");
    SaverProcess show(x, saver, {"/s"});
    WaitForShow();
    ASSERT_TRUE(WaitUntil([&] { return !x.PointerVisible(); })) << "the show hides the pointer";

    ASSERT_TRUE(x.XDoTool({"key", "a"}));
    ASSERT_TRUE(WaitForCalls(saver, 1)); // the dialog is up
    EXPECT_TRUE(x.PointerVisible());
    WriteFile(saver.Folder() + "/verify-release", "");
    EXPECT_TRUE(WaitUntil([&] { return !x.PointerVisible(); })) << "hidden again after a refusal";
    EXPECT_TRUE(show.Running());
}

struct ClickCase {
    const char* name;
    const char* keys;
    bool leftClickEnds;
};

TEST_F(ShowTest, ButtonsEndTheShowOnlyWithMousePressAndHiddenPointer) {
    const ClickCase cases[] = {
        {"MousePress", "MousePress=1\nShowCursor=0", true},
        {"PointerShown", "MousePress=1\nShowCursor=1", false},
        {"MousePressOff", "MousePress=0", false},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaverFolder saver(c.keys);
        saver.RequirePassword(false);
        SaverProcess show(x, saver, {"/s"});
        WaitForShow();
        // The middle button never ends the show; the left one does when allowed.
        ASSERT_TRUE(x.XDoTool({"click", "2", "click", "1", "key", "a"}));
        const std::size_t expected = c.leftClickEnds ? 2 : 1;
        ASSERT_TRUE(WaitForCalls(saver, expected));
        EXPECT_EQ(saver.Calls().size(), expected);
        saver.SetPasswordAnswer(true);
        ASSERT_TRUE(x.XDoTool({c.leftClickEnds ? "click" : "key", c.leftClickEnds ? "3" : "a"}));
        EXPECT_EQ(show.WaitExit(), 0);
    }
}

TEST_F(ShowTest, WithEveryExitConditionOffOnlyASignalEndsIt) {
    SaverFolder saver("MouseMove=0\nMousePress=0\nKeyboardPress=0");
    saver.RequirePassword(true); // any attempt to end would be noted, and would succeed
    SaverProcess show(x, saver, {"/s"});
    WaitForShow();
    ASSERT_TRUE(x.XDoTool({"key", "a", "key", "Escape", "click", "1", "click", "3"}));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(x.XDoTool({"mousemove", std::to_string(20 * i), std::to_string(10 * i)}));
    // The show still paints after all that input: it is alive and has read it.
    ASSERT_TRUE(WaitUntil([&] { return Centre() == kGreen; }));
    EXPECT_TRUE(show.Running());
    EXPECT_TRUE(saver.Calls().empty());

    show.Signal(SIGTERM);
    EXPECT_EQ(show.WaitExit(), 0);
    EXPECT_TRUE(saver.Calls().empty());
}

TEST_F(ShowTest, TermAndInterruptCloseTheShowAsACloseRequestDoes) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const Window before = x.CreateWindow(x.Root(), 10, 10, 50, 50);
        XSetInputFocus(x.Connection(), before, RevertToParent, CurrentTime);
        XSync(x.Connection(), False);
        SaverFolder saver;
        // The video library is told to keep its own handlers out of it, so
        // only the saver's can turn the signal into a close.
        SaverProcess show(x, saver, {"/s"}, {"SDL_NO_SIGNAL_HANDLERS=1"});
        WaitForShow();
        ASSERT_TRUE(show.Catches(signal));

        show.Signal(signal);
        EXPECT_EQ(show.WaitExit(5000), 0);
        EXPECT_EQ(x.FindWindow("Screen Show"), 0u);
        // Only the show's own end gives the foreground back.
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x.Connection(), &focus, &revert);
        EXPECT_EQ(focus, before);
        XDestroyWindow(x.Connection(), before);
    }
}

TEST_F(ShowTest, TheBackEndWithoutADisplayClosesOnTermAndInterruptToo) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        SaverFolder saver;
        SaverProcess show(x, saver, {"/s"}, {"ORVEL_PLATFORM=headless"});
        ASSERT_TRUE(WaitUntil([&] { return show.Catches(signal); })) << "the show is not up";
        show.Signal(signal);
        EXPECT_EQ(show.WaitExit(5000), 0);
    }
}

TEST_F(ShowTest, ArrowsStepThroughThePicturesWhenKeysDoNotEndTheShow) {
    SaverFolder saver("KeyboardPress=0\nShowControls=1\nImageInterval=1000");
    saver.RequirePassword(true); // any attempt to end would be noted
    SaverProcess show(x, saver, {"/s"});
    WaitForShow();
    for (const auto& [key, picture] : {std::pair{"Right", kGreen}, {"Left", kRed}}) {
        ASSERT_TRUE(x.XDoTool({"key", key}));
        EXPECT_TRUE(WaitUntil([&] { return Centre() == picture; })) << key;
    }
    ASSERT_TRUE(x.XDoTool({"key", "space", "key", "a", "key", "space"}));
    ASSERT_TRUE(x.XDoTool({"key", "Right"}));
    EXPECT_TRUE(WaitUntil([&] { return Centre() == kGreen; })) << "after a pause and its resume";
    EXPECT_TRUE(show.Running());
    EXPECT_TRUE(saver.Calls().empty()) << "no key tries to end the show";
    show.Signal(SIGTERM);
    EXPECT_EQ(show.WaitExit(), 0);
}

TEST_F(ShowTest, DrawsIntoTheWindowAScreenSaverDaemonLends) {
    const Window lent = x.CreateWindow(x.Root(), 100, 100, 320, 240);
    SaverFolder saver;
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", lent);
    SaverProcess show(x, saver, {"-root"}, {std::string("XSCREENSAVER_WINDOW=") + id});

    ASSERT_TRUE(WaitUntil([&] { return x.Pixel(lent, 160, 120) == kRed; }))
        << std::hex << x.Pixel(lent, 160, 120) << " " << x.Pixel(lent, 5, 5);
    EXPECT_EQ(x.Pixel(lent, 5, 5), kBlue);
    EXPECT_EQ(x.FindWindow("Screen Show"), 0u) << "no window of its own";
    // Cleared by its owner, the window is painted again.
    XClearArea(x.Connection(), lent, 0, 0, 0, 0, True);
    XSync(x.Connection(), False);
    EXPECT_TRUE(WaitUntil([&] { return x.Pixel(lent, 160, 120) == kRed; })) << "repainted";
    show.Signal(SIGTERM);
    EXPECT_EQ(show.WaitExit(), 0);
}

TEST_F(ShowTest, FollowsALentWindowThatGrows) {
    const Window lent = x.CreateWindow(x.Root(), 0, 0, 320, 240);
    SaverFolder saver;
    SaverProcess show(x, saver, {"-root"}, {"XSCREENSAVER_WINDOW=" + std::to_string(lent)});
    ASSERT_TRUE(WaitUntil([&] { return x.Pixel(lent, 160, 120) == kRed; }));

    XResizeWindow(x.Connection(), lent, 640, 480);
    XSync(x.Connection(), False);
    // The pictures come to the middle of the larger window, on the background.
    for (const std::uint32_t picture : {kRed, kGreen}) {
        EXPECT_TRUE(WaitUntil([&] {
            return x.Pixel(lent, 320, 240) == picture && x.Pixel(lent, 160, 120) == kBlue &&
                   x.Pixel(lent, 637, 477) == kBlue;
        })) << std::hex
            << picture;
    }
}

TEST_F(ShowTest, MusicWithoutASoundDeviceIsSilentAndQuiet) {
    // The machine's own sound output decides: no device, no server, no errors.
    unsetenv("SDL_AUDIODRIVER");
    SaverFolder saver("PlayMusic=1\nLoopMusic=1", "[Music]\ntune.wav=1\n");
    WriteFile(saver.Folder() + "/tune.wav", SilentWav());
    const std::string errors = saver.Folder() + "/errors.log";
    SaverProcess show(x, saver, {"/s"}, {}, errors);
    ASSERT_TRUE(WaitUntil([&] { return Centre() == kRed; }));
    usleep(500 * 1000);
    show.Signal(SIGTERM);
    EXPECT_EQ(show.WaitExit(), 0);
    std::ifstream in(errors);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, "");
}

} // namespace
} // namespace orvel::test
