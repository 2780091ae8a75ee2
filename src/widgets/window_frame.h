#pragma once

class Fl_Window;

namespace orvel {

// Asks the window manager for a fixed dialog frame: a title bar with only a
// close box, no resizing, minimising or maximising. The window must be shown.
void ShowDialogFrame(Fl_Window* window);

} // namespace orvel
