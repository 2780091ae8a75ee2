// The show's input table against the exit rules and the controls as the README
// states them, for every combination of the settings that speak of input.

#include "app/show_input.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace orvel {
namespace {

struct Input {
    const char* name;
    TMessage message;
};

// Keys, the buttons and the wheel, moves, and what is not input at all.
const Input kInputs[] = {
    {"A", {WM_KEYDOWN, 'A', 0}},
    {"Escape", {WM_KEYDOWN, 0x1B, 0}},
    {"Alt", {WM_SYSKEYDOWN, 0x12, 0}},
    {"Alt+Right", {WM_SYSKEYDOWN, VK_RIGHT, 0}},
    {"Right", {WM_KEYDOWN, VK_RIGHT, 0}},
    {"Right held", {WM_KEYDOWN, VK_RIGHT, kKeyWasDown}},
    {"Left", {WM_KEYDOWN, VK_LEFT, 0}},
    {"Space", {WM_KEYDOWN, VK_SPACE, 0}},
    {"Space held", {WM_KEYDOWN, VK_SPACE, kKeyWasDown}},
    {"Delete", {WM_KEYDOWN, VK_DELETE, 0}},
    {"Delete held", {WM_KEYDOWN, VK_DELETE, kKeyWasDown}},
    {"H", {WM_KEYDOWN, VK_H, 0}},
    {"Alt+H", {WM_SYSKEYDOWN, VK_H, 0}},
    {"Right released", {WM_KEYUP, VK_RIGHT, 0}},
    {"move", {WM_MOUSEMOVE, 0, MakePointLParam(10, 10)}},
    {"move above", {WM_MOUSEMOVE, 0, MakePointLParam(10, -1)}},
    {"left button", {WM_LBUTTONDOWN, 0, 0}},
    {"right button", {WM_RBUTTONDOWN, 0, 0}},
    {"middle button", {WM_MBUTTONDOWN, 0, 0}},
    {"left release", {WM_LBUTTONUP, 0, 0}},
    {"double click", {WM_LBUTTONDBLCLK, 0, 0}},
    {"wheel", {WM_MOUSEWHEEL, 120 << 16, 0}},
    {"saver request", {WM_SYSCOMMAND, SC_SCREENSAVE, 0}},
    {"other system command", {WM_SYSCOMMAND, 0xF020, 0}},
    {"timer", {WM_TIMER, 1, 0}},
    {"close", {WM_CLOSE, 0, 0}},
};

// The README: a key ends the show with KeyboardPress; without it and with
// ShowControls, Right shows the next picture, Left the one before, Space
// pauses and resumes, Delete or H hides the picture (once per press). The
// left or right button ends it with MousePress, a move with MouseMove (after
// the period's allowance), but never while the pointer shows. A request for a
// screen saver over the show is swallowed; only the buttons that end the show
// are kept from the windows.
ShowAction Expected(const TMessage& m, const TSaverSetting& s) {
    const bool keyDown = m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN;
    const bool pressed = !(m.LParam & kKeyWasDown);
    const bool mouseEnds = !s.ShowCursor;
    if (keyDown && s.KeyboardPress) return {ShowCommand::End, false};
    if (m.Msg == WM_KEYDOWN && s.ShowControls) {
        if (m.WParam == VK_RIGHT) return {ShowCommand::Next, false};
        if (m.WParam == VK_LEFT) return {ShowCommand::Previous, false};
        if (m.WParam == VK_SPACE && pressed) return {ShowCommand::Pause, false};
        if ((m.WParam == VK_DELETE || m.WParam == VK_H) && pressed)
            return {ShowCommand::Hide, false};
    }
    if ((m.Msg == WM_LBUTTONDOWN || m.Msg == WM_RBUTTONDOWN) && mouseEnds && s.MousePress)
        return {ShowCommand::End, true};
    if (m.Msg == WM_MOUSEMOVE && mouseEnds && s.MouseMove)
        return {ShowCommand::EndAfterMoves, false};
    if (m.Msg == WM_SYSCOMMAND && m.WParam == SC_SCREENSAVE)
        return {ShowCommand::KeepShowing, true};
    return {};
}

TEST(ShowInput, FollowsTheExitRulesAndControlsUnderEverySetting) {
    const std::pair<const char*, bool TSaverSetting::*> switches[] = {
        {"KeyboardPress", &TSaverSetting::KeyboardPress},
        {"MousePress", &TSaverSetting::MousePress},
        {"MouseMove", &TSaverSetting::MouseMove},
        {"ShowCursor", &TSaverSetting::ShowCursor},
        {"ShowControls", &TSaverSetting::ShowControls},
    };
    for (unsigned bits = 0; bits < 1u << std::size(switches); ++bits) {
        TSaverSetting settings;
        std::string on = "on:";
        for (std::size_t i = 0; i < std::size(switches); ++i) {
            const auto& [name, member] = switches[i];
            settings.*member = (bits >> i) & 1;
            if (settings.*member) on = on + " " + name;
        }
        SCOPED_TRACE(on);
        for (const Input& input : kInputs) {
            SCOPED_TRACE(input.name);
            const ShowAction want = Expected(input.message, settings);
            const ShowAction got = LookUpShowInput(ShowStage::Watch, input.message, settings);
            EXPECT_EQ(got.command, want.command);
            EXPECT_EQ(got.consumed, want.consumed);
        }
    }
}

} // namespace
} // namespace orvel
