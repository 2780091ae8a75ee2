#pragma once
// Work that may wait for the user: a thread that prepares the next picture
// gives way to the main thread, so input is served first on a busy machine.

namespace orvel {

// Lowers the calling thread's scheduling priority; failure changes nothing.
void YieldToForeground();

} // namespace orvel
