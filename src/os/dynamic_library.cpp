/*
 * Finds the folder of the system libraries: a non-empty ORVEL_SYSTEM_DIR wins over the folder
 * fixed at build time.
 */
#include "os/dynamic_library.h"

#include <cstdlib>

#ifndef ORVEL_SYSTEM_LIBRARY_DIR
#define ORVEL_SYSTEM_LIBRARY_DIR "/usr/local/lib/orvel/system"
#endif

namespace orvel {

std::string SystemDirectory() {
    const char* configured = std::getenv("ORVEL_SYSTEM_DIR");
    if (configured && *configured) return configured;
    return ORVEL_SYSTEM_LIBRARY_DIR;
}

} // namespace orvel
