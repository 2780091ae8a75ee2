// The show window's message table, fed messages directly (on the headless
// platform), with a stand-in password check that notes and refuses every
// attempt to end the show.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/headless_platform.h"
#include "shell/fullscreen_form.h"
#include "standin_files.h"

namespace orvel::test {
namespace {

class ShowHookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("ORVEL_REGISTRY", (folder / "registry.reg").c_str(), 1);
        setenv("ORVEL_SYSTEM_DIR", folder.Path().c_str(), 1);
        setenv("ORVEL_TEST_STANDIN_DIR", folder.Path().c_str(), 1);
        WriteRegistry(folder / "registry.reg", "dword:00000001");
        InstallLibrary(folder.Path(), STANDIN_VERIFY, "PASSWORD.CPL");
        WriteFile(folder / "verify-result", "0");
        display = platform.OpenDisplay(EventLoop::Main());
        ASSERT_TRUE(display);
    }
    void TearDown() override {
        display.reset();
        for (const char* name : {"ORVEL_REGISTRY", "ORVEL_SYSTEM_DIR", "ORVEL_TEST_STANDIN_DIR"})
            unsetenv(name);
    }

    // Feeds one message to the form's hook: was it marked handled, and did it
    // try to end the show?
    std::pair<bool, bool> Feed(TFullscreenForm& form, UINT msg, WPARAM wParam = 0) {
        const std::size_t before = StandinCalls(folder.Path().string()).size();
        bool handled = false;
        form.ApplicationEvents1Message(TMessage{msg, wParam, 0}, handled);
        return {handled, StandinCalls(folder.Path().string()).size() > before};
    }

    HeadlessPlatform platform{{320, 240}};
    ScopedPlatform installed{platform};
    TempFolder folder;
    std::unique_ptr<DisplayServer> display;
};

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
    EXPECT_TRUE(Feed(form, WM_MOUSEMOVE).second);
    EXPECT_EQ(form.MouseMoveAllowance(), kMouseMovesPerPeriod);
    for (int i = 0; i < 4; ++i)
        Feed(form, WM_MOUSEMOVE);
    form.MouseTimerTimer();
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(Feed(form, WM_MOUSEMOVE).second);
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

TEST_F(ShowHookTest, ShowControlsLeaveKeysThatEndTheShowAsTheyAre) {
    TSaverSetting settings; // KeyboardPress on
    settings.ShowControls = true;
    TFullscreenForm form(*display, settings);
    form.Show();
    for (WPARAM key : {VK_RIGHT, VK_LEFT, VK_SPACE})
        EXPECT_TRUE(Feed(form, WM_KEYDOWN, key).second) << key;
    form.FormClose();
}

} // namespace
} // namespace orvel::test
