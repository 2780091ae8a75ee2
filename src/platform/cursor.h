#pragma once
// The pointer's display counter. Every hide lowers it by one and every show
// raises it by one; the pointer is visible while the counter is 0 or more, so
// nested hide/show pairs (the show, the password dialog) undo each other.

namespace orvel {

// Raises (show) or lowers (hide) the counter and returns its new value. The
// pointer over the saver's windows follows the counter when the back end owns
// the pointer. Main thread only.
int ShowCursor(bool show);

// When another program owns the pointer (the saver drawing into a window it
// was given), the counter is still kept but never applied.
void SetCursorOwnedElsewhere(bool elsewhere);

} // namespace orvel
