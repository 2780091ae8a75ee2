// Temporary definitions of the animation driver and the frame renderer, so
// the component links until their own files arrive; each is deleted here as
// its real definition lands.
#include "transitions/orvelscreen.h"

namespace orvel {


} // namespace orvel
