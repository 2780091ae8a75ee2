#pragma once
// SDL's input and window events in the saver's message numbers, so that the
// show window's message table reads the same on every platform.

#include <SDL.h>

#include <optional>

#include "ui/messages.h"

namespace orvel {

// The message for `event`, or nothing for events the saver's windows do not
// see (releases of unknown buttons, text input, device changes ...).
//  key down/up          WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP
//                       with Alt held or for F10; wParam the virtual-key code,
//                       lParam bit 30 set on a held key's repeats
//  pointer motion       WM_MOUSEMOVE, lParam the client position
//  left/right/middle    WM_?BUTTONDOWN / UP, a second click WM_?BUTTONDBLCLK
//  wheel                WM_MOUSEWHEEL, wParam's high word 120 per notch
//  exposed / resized    WM_PAINT / WM_SIZE (lParam width | height << 16)
//  close request, quit  WM_CLOSE (SIGTERM and SIGINT are the display's own,
//                       never the library's quit)
std::optional<TMessage> TranslateEvent(const SDL_Event& event);

// The virtual-key code of an SDL key: letters and digits as their upper-case
// character, the usual named keys by their codes, other keys 0.
WPARAM VirtualKeyOf(SDL_Keycode key);

} // namespace orvel
