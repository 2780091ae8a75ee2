/*
 * Turns XKB key symbols, Linux button codes and scroll values into the saver's window messages,
 * with the codes and lParam layouts the X11 path gives. KeyMessage picks its message and lParam
 * from VirtualKeyOfSym's code; ButtonMessage and WheelMessage are a table lookup and arithmetic,
 * with no state.
 */
#include "wayland/wayland_input.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <cmath>
#include <utility>

namespace orvel {
namespace {

// Searched in order and the first match wins; ISO_Level3_Shift shares the Alt keys' code, so
// KeyMessage makes it a system key.
constexpr std::array<std::pair<std::uint32_t, WPARAM>, 35> kNamedKeys{{
    {XKB_KEY_BackSpace, 0x08},
    {XKB_KEY_Tab, 0x09},
    {XKB_KEY_ISO_Left_Tab, 0x09},
    {XKB_KEY_Return, 0x0D},
    {XKB_KEY_KP_Enter, 0x0D},
    {XKB_KEY_Shift_L, 0x10},
    {XKB_KEY_Shift_R, 0x10},
    {XKB_KEY_Control_L, 0x11},
    {XKB_KEY_Control_R, 0x11},
    {XKB_KEY_Alt_L, 0x12},
    {XKB_KEY_Alt_R, 0x12},
    {XKB_KEY_Pause, 0x13},
    {XKB_KEY_Caps_Lock, 0x14},
    {XKB_KEY_Escape, 0x1B},
    {XKB_KEY_space, 0x20},
    {XKB_KEY_Prior, 0x21},
    {XKB_KEY_Next, 0x22},
    {XKB_KEY_End, 0x23},
    {XKB_KEY_Home, 0x24},
    {XKB_KEY_Left, 0x25},
    {XKB_KEY_Up, 0x26},
    {XKB_KEY_Right, 0x27},
    {XKB_KEY_Down, 0x28},
    {XKB_KEY_Print, 0x2C},
    {XKB_KEY_Insert, 0x2D},
    {XKB_KEY_Delete, 0x2E},
    {XKB_KEY_Super_L, 0x5B},
    {XKB_KEY_Super_R, 0x5C},
    {XKB_KEY_Menu, 0x5D},
    {XKB_KEY_Num_Lock, 0x90},
    {XKB_KEY_Scroll_Lock, 0x91},
    {XKB_KEY_F10, 0x79},
    {XKB_KEY_F11, 0x7A},
    {XKB_KEY_F12, 0x7B},
    {XKB_KEY_ISO_Level3_Shift, 0x12},
}};

constexpr WPARAM VK_F10 = 0x79;

struct ButtonMessages {
    std::uint32_t button; // Linux input codes: BTN_LEFT, BTN_RIGHT, BTN_MIDDLE
    UINT down, up;
};
constexpr std::array<ButtonMessages, 3> kButtons{{
    {0x110, WM_LBUTTONDOWN, WM_LBUTTONUP},
    {0x111, WM_RBUTTONDOWN, WM_RBUTTONUP},
    {0x112, WM_MBUTTONDOWN, WM_MBUTTONUP},
}};

} // namespace

WPARAM VirtualKeyOfSym(std::uint32_t sym) {
    // Lower-case letter symbols give their upper-case letter, e.g. XKB_KEY_c gives 'C'; upper-case
    // and digit symbols already equal their character codes.
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return WPARAM('A' + (sym - XKB_KEY_a));
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return WPARAM(sym);
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return WPARAM(sym);
    // F1 to F9 count up from 0x70, e.g. F3 gives 0x72; F10 to F12 come from the table.
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F9) return WPARAM(0x70 + (sym - XKB_KEY_F1));
    for (const auto& [keysym, vk] : kNamedKeys)
        if (keysym == sym) return vk;
    return 0;
}

TMessage KeyMessage(std::uint32_t keysym, std::uint32_t keyCode, bool down, bool altHeld) {
    const WPARAM vk = VirtualKeyOfSym(keysym);
    const bool system = altHeld || vk == VK_F10 || vk == 0x12;
    const UINT msg =
        down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Example: code 38 pressed without Alt gives 1 | 38 << 16, and a release adds bits 30 and 31;
    // codes above 255 keep only their low byte.
    LPARAM flags = 1 | (LPARAM(keyCode & 0xFF) << 16);
    if (altHeld) flags |= LPARAM(1) << 29;
    if (!down) flags |= LPARAM(3) << 30;
    return {msg, vk, flags};
}

std::optional<TMessage> ButtonMessage(std::uint32_t button, bool down, int x, int y) {
    for (const ButtonMessages& m : kButtons)
        if (m.button == button) return TMessage{down ? m.down : m.up, 0, MakePointLParam(x, y)};
    return std::nullopt;
}

TMessage WheelMessage(double value) {
    // Example: value 10 (a notch down) gives -120 and value -10 gives 120; the cast to uint16
    // keeps a negative delta within the high word.
    const int delta = int(std::lround(-value / 10.0 * 120.0));
    return {WM_MOUSEWHEEL, WPARAM(std::uint16_t(delta)) << 16, 0};
}

} // namespace orvel
