#include "sdl/x_error_trap.h"

namespace orvel {
namespace {

// Xlib's handler takes no context; one trap is active at a time on the main thread.
bool errorSeen = false;

int RecordError(Display*, XErrorEvent*) {
    errorSeen = true;
    return 0;
}

} // namespace

XErrorTrap::XErrorTrap(Display* display) : FDisplay(display) {
    XSync(FDisplay, False); // errors of earlier calls are not ours
    errorSeen = false;
    FPrevious = XSetErrorHandler(RecordError);
}

XErrorTrap::~XErrorTrap() {
    XSync(FDisplay, False);
    XSetErrorHandler(FPrevious);
}

bool XErrorTrap::Sync() {
    XSync(FDisplay, False);
    bool ok = !errorSeen;
    errorSeen = false;
    return ok;
}

} // namespace orvel
