// The show window's message table, fed messages directly (on the headless
// platform), with a stand-in password check that notes and refuses every
// attempt to end the show; and the show over several headless monitors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "app/fullscreen_form.h"
#include "gfx/graphic.h"
#include "headless/headless_platform.h"
#include "imaging/picture_formats.h"
#include "show/hidden_pictures.h"
#include "standin_files.h"
#include "threads/loop_helpers.h"

namespace orvel::test {
namespace {

// ".TST" pictures are 8 x 6 of one grey level, the file's first byte.
DecodeResult DecodeGreyPicture(const std::string& path) {
    // The first byte read from the file is its grey level, 0 to 255. An empty or unreadable file
    // leaves the stream failed and gives LoadError::Corrupt. A file holding the single byte 90
    // decodes to an 8 x 6 bitmap of rgb(90, 90, 90).
    std::ifstream in(path, std::ios::binary);
    const int grey = in.get();
    if (!in) return {nullptr, LoadError::Corrupt};
    return {std::make_unique<BitmapGraphic>(Bitmap(8, 6, rgb(grey, grey, grey))), LoadError::None};
}

class GreyPicturesPlatform final : public HeadlessPlatform {
  public:
    using HeadlessPlatform::HeadlessPlatform;
    // The comparison is exact, so every extension other than ".TST" gets a null decoder.
    FileDecoder DecoderOf(std::string_view extension) const override {
        return extension == ".TST" ? DecodeGreyPicture : nullptr;
    }
};

class ShowHookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("ORVEL_REGISTRY", (folder / "registry.reg").c_str(), 1);
        setenv("ORVEL_SYSTEM_DIR", folder.Path().c_str(), 1);
        setenv("ORVEL_TEST_STANDIN_DIR", folder.Path().c_str(), 1);
        WriteRegistry(folder / "registry.reg", "dword:00000001");
        InstallLibrary(folder.Path(), STANDIN_VERIFY, "PASSWORD.CPL");
        WriteFile(folder / "verify-result", "0");
        // ASSERT_TRUE inside SetUp stops the test before its body runs when no display opens.
        display = platform.OpenDisplay(EventLoop::Main());
        ASSERT_TRUE(display);
    }
    void TearDown() override {
        // The display goes first, while the environment it may read is still set.
        display.reset();
        for (const char* name : {"ORVEL_REGISTRY", "ORVEL_SYSTEM_DIR", "ORVEL_TEST_STANDIN_DIR"})
            unsetenv(name);
    }

    // Feeds one message to the form's hook: was it marked handled, and did it
    // try to end the show?
    std::pair<bool, bool> Feed(TFullscreenForm& form, UINT msg, WPARAM wParam = 0) {
        const std::size_t before = StandinCalls(folder.Path().string()).size();
        bool handled = false;
        // Every fed message carries an lParam of 0.
        form.ApplicationEvents1Message(TMessage{msg, wParam, 0}, handled);
        return {handled, StandinCalls(folder.Path().string()).size() > before};
    }

    GreyPicturesPlatform platform{{320, 240}};
    // It is declared after platform, so it is built after it and destroyed before it.
    ScopedPlatform installed{platform};
    TempFolder folder;
    std::unique_ptr<DisplayServer> display;
};

// Each row gives a message, its wParam, and the expected handled flag and end attempt.
struct Row {
    const char* name;
    UINT msg;
    WPARAM wParam;
    bool handled, attempt;
};

TEST_F(ShowHookTest, MessageTableWithEveryExitConditionOn) {
    TSaverSetting settings; // KeyboardPress and MousePress on by default
    settings.MouseMove = true;
    TFullscreenForm form(*display, settings);
    ASSERT_TRUE(form.Created());
    // The wheel's wParam 120 << 16 puts the wheel delta of 120 in the high word.
    const Row rows[] = {
        {"key down", WM_KEYDOWN, 'A', false, true},
        {"system key down", WM_SYSKEYDOWN, 0x12, false, true},
        {"key up", WM_KEYUP, 'A', false, false},
        {"saver request", WM_SYSCOMMAND, SC_SCREENSAVE, true, false},
        {"other system command", WM_SYSCOMMAND, 0xF020, false, false},
        {"left button", WM_LBUTTONDOWN, 0, true, true},
        {"right button", WM_RBUTTONDOWN, 0, true, true},
        {"middle button", WM_MBUTTONDOWN, 0, false, false},
        {"left release", WM_LBUTTONUP, 0, false, false},
        {"double click", WM_LBUTTONDBLCLK, 0, false, false},
        {"wheel", WM_MOUSEWHEEL, 120 << 16, false, false},
    };
    // Before Show the hook ignores input, so even a key down neither is handled nor tries to end
    // the show.
    EXPECT_EQ(Feed(form, WM_KEYDOWN, 'A'), std::make_pair(false, false)) << "not shown yet";
    form.Show();
    // The desktop is told a saver runs, and the pointer hides while it does.
    EXPECT_TRUE(platform.Desk().SaverRunning);
    EXPECT_FALSE(platform.Desk().PointerVisible);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Feed(form, r.msg, r.wParam), std::make_pair(r.handled, r.attempt));
    }

    // Six moves per period are tolerated; the seventh tries, and the refusal
    // gives six back; the period's timer also gives six back.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(Feed(form, WM_MOUSEMOVE).second) << "move " << i + 1;
    // The seventh move within the period is the first one that tries to end the show.
    EXPECT_TRUE(Feed(form, WM_MOUSEMOVE).second);
    EXPECT_EQ(form.MouseMoveAllowance(), kMouseMovesPerPeriod);
    // These four moves use up four of the six given back, which leaves two.
    for (int i = 0; i < 4; ++i)
        Feed(form, WM_MOUSEMOVE);
    // Only two moves were left before the tick, so six further moves that all pass show the
    // period's timer has restored the allowance.
    form.MouseTimerTimer();
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(Feed(form, WM_MOUSEMOVE).second);
    // Closing undoes what Show set: the desktop no longer reports a saver, and the pointer is
    // visible again.
    form.FormClose();
    EXPECT_FALSE(platform.Desk().SaverRunning);
    EXPECT_TRUE(platform.Desk().PointerVisible);
}

TEST_F(ShowHookTest, ShownPointerOrSwitchedOffConditionsWatchNothing) {
    TSaverSetting pointerShown;
    pointerShown.MouseMove = true;
    pointerShown.ShowCursor = true;
    TSaverSetting allOff;
    allOff.MouseMove = allOff.MousePress = allOff.KeyboardPress = false;
    // A fresh form is built and shown for each setting. Key downs try to end the show only when
    // KeyboardPress is on: yes for pointerShown by default, no for allOff.
    for (const TSaverSetting* settings : {&pointerShown, &allOff}) {
        TFullscreenForm form(*display, *settings);
        form.Show();
        for (int i = 0; i < 10; ++i)
            EXPECT_FALSE(Feed(form, WM_MOUSEMOVE).second);
        EXPECT_EQ(Feed(form, WM_LBUTTONDOWN), std::make_pair(false, false));
        EXPECT_EQ(Feed(form, WM_RBUTTONDOWN), std::make_pair(false, false));
        EXPECT_EQ(Feed(form, WM_KEYDOWN, 'A').second, settings->KeyboardPress);
        form.FormClose();
    }
}

// With KeyboardPress on, even the show's control keys try to end the show. Because the password is
// refused, each key can be checked in turn.
TEST_F(ShowHookTest, ShowControlsLeaveKeysThatEndTheShowAsTheyAre) {
    TSaverSetting settings; // KeyboardPress on
    settings.ShowControls = true;
    TFullscreenForm form(*display, settings);
    form.Show();
    for (WPARAM key : {VK_RIGHT, VK_LEFT, VK_SPACE, VK_DELETE, VK_H})
        EXPECT_TRUE(Feed(form, WM_KEYDOWN, key).second) << key;
    form.FormClose();
}

TEST_F(ShowHookTest, DeleteOrHHidesTheMainMonitorsPictureAndEveryMonitorMovesOn) {
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::optional<std::string> savedState =
        state ? std::optional<std::string>(state) : std::nullopt;
    // The hidden-picture list is written under this folder. The caller's value, or its absence, is
    // restored at the end of the test.
    setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    platform.Desk().Monitors = {{0, 0, 320, 240}, {320, 0, 480, 120}};
    TextList p;
    for (const int grey : {40, 90, 140, 190}) {
        p.push_back(folder / (std::to_string(grey) + ".tst"));
        // Each picture file holds one byte, its grey level, which is also its file name.
        WriteFile(p.back(), std::string(1, char(grey)));
    }
    TSaverSetting settings;
    settings.Pictures = p;
    settings.RandomImage = false;
    // With keys unable to end the show, H and Delete only hide pictures, so the fed messages
    // report no attempt.
    settings.KeyboardPress = false;
    settings.ShowControls = true;
    settings.ImageInterval = 3600;
    settings.EffectSpeed = 1;
    {
        TFullscreenForm form(*display, settings);
        ASSERT_EQ(form.MonitorCount(), 2u);
        form.Show();
        // This waits until both monitors have a file, none is waiting for a picture and no display
        // is busy, then returns monitor 0's and monitor 1's current files.
        const auto shown = [&] {
            testing::RunUntil([&] {
                for (std::size_t m = 0; m < 2; ++m) {
                    const TRunOrvelscreen& runner = *form.Runner(m);
                    if (runner.CurrentFile().empty() || runner.WaitingForPicture() ||
                        runner.Display()->Busy())
                        return false;
                }
                return true;
            });
            return std::make_pair(form.Runner(0)->CurrentFile(), form.Runner(1)->CurrentFile());
        };
        EXPECT_EQ(shown(), std::make_pair(p[0], p[1]));
        // H hides p[0], the main monitor's picture. Both monitors move on: (p[0], p[1]) becomes
        // (p[1], p[2]).
        EXPECT_EQ(Feed(form, WM_KEYDOWN, VK_H), std::make_pair(false, false));
        EXPECT_EQ(shown(), std::make_pair(p[1], p[2]));
        EXPECT_EQ(Feed(form, WM_KEYDOWN, VK_DELETE), std::make_pair(false, false));
        EXPECT_EQ(shown(), std::make_pair(p[2], p[3]));
        // Both monitors pass over the two hidden pictures from now on.
        Feed(form, WM_KEYDOWN, VK_RIGHT);
        // Monitor 0 steps from p[2] to p[3]. Monitor 1 wraps past the hidden p[0] and p[1] to
        // p[2].
        EXPECT_EQ(shown(), std::make_pair(p[3], p[2]));
        form.FormClose();
    }
    HiddenPictures list(HiddenPicturesFile());
    for (std::size_t i = 0; i < p.size(); ++i)
        EXPECT_EQ(list.Look(p[i], false).hidden, i < 2) << p[i];
    if (savedState)
        setenv("XDG_STATE_HOME", savedState->c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

TEST_F(ShowHookTest, EveryMonitorShowsItsOwnSlideshowAndOneClickEndsThemAll) {
    platform.Desk().Monitors = {{0, 0, 320, 240}, {320, 0, 480, 120}, {480, 0, 640, 100}};
    TextList pictures;
    for (const int grey : {40, 90, 140, 190}) {
        pictures.push_back(folder / (std::to_string(grey) + ".tst"));
        WriteFile(pictures.back(), std::string(1, char(grey)));
    }
    WriteFile(folder / "verify-result", "1"); // the password is given
    auto& headless = static_cast<HeadlessDisplay&>(*display);
    for (const bool random : {false, true}) {
        SCOPED_TRACE(random ? "random order" : "list order");
        TSaverSetting settings; // MousePress on by default
        settings.Pictures = pictures;
        settings.RandomImage = random;
        settings.EffectSpeed = 1; // quick transitions
        TFullscreenForm form(*display, settings);
        ASSERT_EQ(form.MonitorCount(), 3u);
        form.Show();
        // Each monitor's window has its size and shows its own driver's
        // picture in the middle.
        const auto showsOwnPicture = [&](std::size_t m) {
            const std::string& file = form.Runner(m)->CurrentFile();
            if (file.empty()) return false;
            const auto& screen = static_cast<const HeadlessWindow&>(*form.Window(m)).Screen();
            const int grey = std::stoi(std::filesystem::path(file).stem().string());
            return screen.pixel(screen.width() / 2, screen.height() / 2) == rgb(grey, grey, grey);
        };
        testing::RunUntil(
            [&] { return showsOwnPicture(0) && showsOwnPicture(1) && showsOwnPicture(2); });
        std::set<std::string> firsts;
        for (std::size_t m = 0; m < 3; ++m) {
            const TRect monitor = platform.Desk().Monitors[m];
            EXPECT_EQ(form.Window(m)->ClientSize(), (TSize{monitor.Width(), monitor.Height()}));
            EXPECT_TRUE(form.Window(m)->Visible());
            firsts.insert(form.Runner(m)->CurrentFile());
            if (!random) {
                EXPECT_EQ(form.Runner(m)->CurrentFile(), pictures[m]);
            }
        }
        // Three distinct current files mean no two monitors started at the same picture, in either
        // order.
        EXPECT_EQ(firsts.size(), 3u) << "each monitor starts at a picture of its own";

        // A click on the last monitor asks for the password once and ends the
        // show on every monitor, as the loop the show runs in ends.
        const std::size_t asked = StandinCalls(folder.Path().string()).size();
        // The click goes to monitor 2's window at (10, 10).
        headless.Send(*form.Window(2), {WM_LBUTTONDOWN, 0, MakePointLParam(10, 10)});
        // If the show never quits the main loop, this timer records a failure and quits the loop
        // itself, so Run returns either way.
        TTimer failsafe(EventLoop::Main());
        failsafe.OnTimer = [] {
            ADD_FAILURE() << "the show did not end";
            EventLoop::Main().Quit();
        };
        failsafe.SetInterval(20000);
        failsafe.SetEnabled(true);
        EventLoop::Main().Run();
        // One click leads to exactly one password check, even though three monitors are showing.
        EXPECT_EQ(StandinCalls(folder.Path().string()).size(), asked + 1);
        for (std::size_t m = 0; m < 3; ++m)
            EXPECT_FALSE(form.Window(m)->Visible()) << m;
        EXPECT_FALSE(platform.Desk().SaverRunning);
    }
}

} // namespace
} // namespace orvel::test
