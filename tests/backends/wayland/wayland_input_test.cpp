// The Wayland seat's input in the saver's messages: each key the show knows
// gets the code the X11 path gives the same key, and keys, buttons and the
// wheel come out as the messages the show's table reads.
#include "sdl/input_translation.h"
#include "wayland/wayland_input.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace orvel {
namespace {

// Each row pairs an SDL key with the xkb keysym for the same key, and VirtualKeyOfSym must give
// what VirtualKeyOf gives for the SDL key; pairing lowercase q with the uppercase keysym checks
// that a letter's case does not change its code.
TEST(WaylandInput, KeysGetTheCodesOfTheX11Path) {
    const struct {
        SDL_Keycode sdl;
        std::uint32_t sym;
    } keys[] = {
        {SDLK_a, XKB_KEY_a},
        {SDLK_z, XKB_KEY_z},
        {SDLK_q, XKB_KEY_Q},
        {SDLK_0, XKB_KEY_0},
        {SDLK_9, XKB_KEY_9},
        {SDLK_F1, XKB_KEY_F1},
        {SDLK_F9, XKB_KEY_F9},
        {SDLK_F10, XKB_KEY_F10},
        {SDLK_F12, XKB_KEY_F12},
        {SDLK_SPACE, XKB_KEY_space},
        {SDLK_ESCAPE, XKB_KEY_Escape},
        {SDLK_RETURN, XKB_KEY_Return},
        {SDLK_KP_ENTER, XKB_KEY_KP_Enter},
        {SDLK_BACKSPACE, XKB_KEY_BackSpace},
        {SDLK_TAB, XKB_KEY_Tab},
        {SDLK_LEFT, XKB_KEY_Left},
        {SDLK_RIGHT, XKB_KEY_Right},
        {SDLK_UP, XKB_KEY_Up},
        {SDLK_DOWN, XKB_KEY_Down},
        {SDLK_PAGEUP, XKB_KEY_Prior},
        {SDLK_PAGEDOWN, XKB_KEY_Next},
        {SDLK_HOME, XKB_KEY_Home},
        {SDLK_END, XKB_KEY_End},
        {SDLK_INSERT, XKB_KEY_Insert},
        {SDLK_DELETE, XKB_KEY_Delete},
        {SDLK_LSHIFT, XKB_KEY_Shift_L},
        {SDLK_RCTRL, XKB_KEY_Control_R},
        {SDLK_LALT, XKB_KEY_Alt_L},
        {SDLK_LGUI, XKB_KEY_Super_L},
        {SDLK_APPLICATION, XKB_KEY_Menu},
        {SDLK_CAPSLOCK, XKB_KEY_Caps_Lock},
        {SDLK_NUMLOCKCLEAR, XKB_KEY_Num_Lock},
        {SDLK_PRINTSCREEN, XKB_KEY_Print},
        {SDLK_PAUSE, XKB_KEY_Pause},
        {SDLK_SEMICOLON, XKB_KEY_semicolon},
    };
    for (const auto& key : keys) {
        // Failures name the keysym only by its number.
        SCOPED_TRACE(key.sym);
        EXPECT_EQ(VirtualKeyOfSym(key.sym), VirtualKeyOf(key.sdl));
    }
    // A letter's code is its uppercase character, here 'Q' for the lowercase keysym.
    EXPECT_EQ(VirtualKeyOfSym(XKB_KEY_q), WPARAM('Q'));
}

// KeyMessage builds a message from a keysym, the key's code, press or release and whether Alt is
// held; F10 and the left Alt key give the system messages even with alt false, and then without
// bit 29.
TEST(WaylandInput, KeyMessages) {
    const struct {
        std::uint32_t sym;
        bool down, alt;
        UINT msg;
        LPARAM flags; // beyond the repeat count and the key's code
    } cases[] = {
        {XKB_KEY_space, true, false, WM_KEYDOWN, 0},
        {XKB_KEY_space, false, false, WM_KEYUP, LPARAM(3) << 30},
        {XKB_KEY_x, true, true, WM_SYSKEYDOWN, LPARAM(1) << 29},
        {XKB_KEY_x, false, true, WM_SYSKEYUP, LPARAM(1) << 29 | LPARAM(3) << 30},
        {XKB_KEY_F10, true, false, WM_SYSKEYDOWN, 0},
        {XKB_KEY_Alt_L, true, false, WM_SYSKEYDOWN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sym);
        const TMessage m = KeyMessage(c.sym, 57, c.down, c.alt);
        EXPECT_EQ(m.Msg, c.msg);
        EXPECT_EQ(m.WParam, VirtualKeyOfSym(c.sym));
        // LParam is a repeat count of 1, the key's code from bit 16 up (57 << 16 = 3735552), bit
        // 29 while Alt is held, and bits 30 and 31 together on a release.
        EXPECT_EQ(m.LParam, 1 | LPARAM(57) << 16 | c.flags);
    }
}

// Left, right and middle buttons map to their down and up messages with the pointer position
// packed by MakePointLParam; any other button, such as BTN_SIDE, gives no message.
TEST(WaylandInput, ButtonsAndTheWheel) {
    const struct {
        std::uint32_t button;
        bool down;
        UINT msg;
    } buttons[] = {
        {BTN_LEFT, true, WM_LBUTTONDOWN},   {BTN_LEFT, false, WM_LBUTTONUP},
        {BTN_RIGHT, true, WM_RBUTTONDOWN},  {BTN_RIGHT, false, WM_RBUTTONUP},
        {BTN_MIDDLE, true, WM_MBUTTONDOWN}, {BTN_MIDDLE, false, WM_MBUTTONUP},
    };
    for (const auto& b : buttons) {
        const auto m = ButtonMessage(b.button, b.down, 12, 34);
        ASSERT_TRUE(m) << b.button;
        EXPECT_EQ(m->Msg, b.msg);
        EXPECT_EQ(m->LParam, MakePointLParam(12, 34));
    }
    EXPECT_FALSE(ButtonMessage(BTN_SIDE, true, 0, 0));
    // A notch down is -120, a notch up +120, as on X11.
    EXPECT_EQ(WheelMessage(10.0).WParam >> 16, WPARAM(std::uint16_t(-120)));
    // The wheel's delta sits in the high 16 bits of WParam as a two's-complement number, so -120
    // compares as 65416.
    EXPECT_EQ(WheelMessage(-10.0).WParam >> 16, WPARAM(120));
    EXPECT_EQ(WheelMessage(10.0).Msg, UINT(WM_MOUSEWHEEL));
}

} // namespace
} // namespace orvel
