#include "platform/sdl/cursor.h"

#include <SDL.h>

namespace orvel {
namespace {

// The counter is process-wide, as the windows that share the pointer are.
int displayCount = 0;
bool ownedElsewhere = false;

void Apply() {
    if (ownedElsewhere || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_ShowCursor(displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace

int ShowCursor(bool show) {
    displayCount += show ? 1 : -1;
    Apply();
    return displayCount;
}

void SetCursorOwnedElsewhere(bool elsewhere) {
    ownedElsewhere = elsewhere;
}

} // namespace orvel
