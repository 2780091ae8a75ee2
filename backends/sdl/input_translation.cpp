/*
 * Turns SDL keyboard, mouse, wheel, window and quit events into the saver's Windows-style
 * messages. TranslateEvent switches on the event type and hands keys, buttons and window events to
 * helpers. Keys take their wParam from VirtualKeyOf, which tries the letter, digit and F1–F9
 * ranges before searching the named-key table. Events with no mapping yield nothing.
 */
#include "sdl/input_translation.h"

#include <array>
#include <utility>

namespace orvel {
namespace {

// Searched linearly, first match wins; left and right modifiers share one code, so the message
// cannot tell them apart.
constexpr std::array<std::pair<SDL_Keycode, WPARAM>, 34> kNamedKeys{{
    {SDLK_BACKSPACE, 0x08},   {SDLK_TAB, 0x09},          {SDLK_RETURN, 0x0D},
    {SDLK_KP_ENTER, 0x0D},    {SDLK_LSHIFT, 0x10},       {SDLK_RSHIFT, 0x10},
    {SDLK_LCTRL, 0x11},       {SDLK_RCTRL, 0x11},        {SDLK_LALT, 0x12},
    {SDLK_RALT, 0x12},        {SDLK_PAUSE, 0x13},        {SDLK_CAPSLOCK, 0x14},
    {SDLK_ESCAPE, 0x1B},      {SDLK_SPACE, 0x20},        {SDLK_PAGEUP, 0x21},
    {SDLK_PAGEDOWN, 0x22},    {SDLK_END, 0x23},          {SDLK_HOME, 0x24},
    {SDLK_LEFT, 0x25},        {SDLK_UP, 0x26},           {SDLK_RIGHT, 0x27},
    {SDLK_DOWN, 0x28},        {SDLK_PRINTSCREEN, 0x2C},  {SDLK_INSERT, 0x2D},
    {SDLK_DELETE, 0x2E},      {SDLK_LGUI, 0x5B},         {SDLK_RGUI, 0x5C},
    {SDLK_APPLICATION, 0x5D}, {SDLK_NUMLOCKCLEAR, 0x90}, {SDLK_SCROLLLOCK, 0x91},
    {SDLK_F10, 0x79},         {SDLK_F11, 0x7A},          {SDLK_F12, 0x7B},
    {SDLK_MENU, 0x5D},
}};

// F10 alone among the function keys makes a system-key message.
constexpr WPARAM VK_F10 = 0x79;

struct ButtonMessages {
    Uint8 button;
    UINT down, up, doubleClick;
};
constexpr std::array<ButtonMessages, 3> kButtons{{
    {SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
    {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
    {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
}};

TMessage KeyMessage(const SDL_KeyboardEvent& key) {
    const WPARAM vk = VirtualKeyOf(key.keysym.sym);
    // Testing the keycode too makes pressing or releasing Alt by itself a system key.
    const bool system = (key.keysym.mod & KMOD_ALT) != 0 || vk == VK_F10 ||
                        key.keysym.sym == SDLK_LALT || key.keysym.sym == SDLK_RALT;
    const bool down = key.type == SDL_KEYDOWN;
    const UINT msg =
        down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, the scan code, the context bit for Alt, and for a release
    // the previous-state and transition bits.
    LPARAM flags = 1 | (LPARAM(key.keysym.scancode & 0xFF) << 16);
    if (key.keysym.mod & KMOD_ALT) flags |= LPARAM(1) << 29;
    // Sets both bit 30 and bit 31 at once.
    if (!down) flags |= LPARAM(3) << 30;
    if (down && key.repeat) flags |= kKeyWasDown; // auto-repeat of a held key
    return {msg, vk, flags};
}

std::optional<TMessage> ButtonMessage(const SDL_MouseButtonEvent& b) {
    for (const ButtonMessages& m : kButtons) {
        if (m.button != b.button) continue;
        const bool down = b.type == SDL_MOUSEBUTTONDOWN;
        // Even click counts are double clicks, so clicks 2 gives DBLCLK, 3 a plain down and 4
        // DBLCLK again; a release is always the plain up.
        const UINT msg = !down ? m.up : (b.clicks % 2 == 0 ? m.doubleClick : m.down);
        return TMessage{msg, 0, MakePointLParam(b.x, b.y)};
    }
    // Buttons outside the three in kButtons give no message.
    return std::nullopt;
}

std::optional<TMessage> WindowMessage(const SDL_WindowEvent& w) {
    switch (w.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        return TMessage{WM_PAINT, 0, 0};
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // data1 is the width and data2 the height, packed like a point.
        return TMessage{WM_SIZE, 0, MakePointLParam(w.data1, w.data2)};
    case SDL_WINDOWEVENT_CLOSE:
        return TMessage{WM_CLOSE, 0, 0};
    default:
        return std::nullopt;
    }
}

} // namespace

WPARAM VirtualKeyOf(SDL_Keycode key) {
    // SDLK_c gives 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return WPARAM('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return WPARAM(key);
    // SDLK_F1 gives 0x70 and SDLK_F9 gives 0x78; F10 to F12 come from the table.
    if (key >= SDLK_F1 && key <= SDLK_F9) return WPARAM(0x70 + (key - SDLK_F1));
    for (const auto& [sdl, vk] : kNamedKeys)
        if (sdl == key) return vk;
    // KeyMessage still sends a message for such a key, with wParam 0.
    return 0;
}

std::optional<TMessage> TranslateEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return KeyMessage(event.key);
    case SDL_MOUSEMOTION:
        return TMessage{WM_MOUSEMOVE, 0, MakePointLParam(event.motion.x, event.motion.y)};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return ButtonMessage(event.button);
    case SDL_MOUSEWHEEL:
        // The cast keeps the two's-complement bits, so y = -1 becomes -120, stored as 0xFF88 in
        // the high word; no pointer position is given.
        return TMessage{WM_MOUSEWHEEL, WPARAM(std::uint16_t(event.wheel.y * 120)) << 16, 0};
    case SDL_WINDOWEVENT:
        return WindowMessage(event.window);
    case SDL_QUIT:
        return TMessage{WM_CLOSE, 0, 0};
    default:
        return std::nullopt;
    }
}

} // namespace orvel
