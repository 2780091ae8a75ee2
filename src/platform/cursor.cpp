#include "platform/cursor.h"

#include "platform/platform.h"

namespace orvel {
namespace {

// The counter is process-wide, as the windows that share the pointer are.
int displayCount = 0;
bool ownedElsewhere = false;

} // namespace

int ShowCursor(bool show) {
    displayCount += show ? 1 : -1;
    if (!ownedElsewhere) InstalledPlatform().GetDesktop().ShowPointer(displayCount >= 0);
    return displayCount;
}

void SetCursorOwnedElsewhere(bool elsewhere) {
    ownedElsewhere = elsewhere;
}

} // namespace orvel
