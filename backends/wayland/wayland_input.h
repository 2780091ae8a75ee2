#pragma once
// The Wayland seat's input in the saver's message numbers, the same ones the
// X11 path gives, so the show's message table reads alike on both.

#include <cstdint>
#include <optional>

#include "ui/messages.h"

namespace orvel {

// The virtual-key code of an XKB key symbol: letters and digits as their
// upper-case character, the usual named keys by their codes, other keys 0.
WPARAM VirtualKeyOfSym(std::uint32_t keysym);

// WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP with Alt held or for
// F10 and the Alt keys; lParam carries the repeat count 1, the key's code in
// bits 16-23, the Alt bit and a release's previous-state and transition bits.
TMessage KeyMessage(std::uint32_t keysym, std::uint32_t keyCode, bool down, bool altHeld);

// The message of a press or release of a Linux input button code (left, right,
// middle) at a client position; nothing for other buttons.
std::optional<TMessage> ButtonMessage(std::uint32_t button, bool down, int x, int y);

// WM_MOUSEWHEEL for a vertical scroll of `value` (10 a notch, positive away
// from the user's view, i.e. down): wParam's high word 120 per notch up.
TMessage WheelMessage(double value);

} // namespace orvel
