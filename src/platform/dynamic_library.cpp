#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <cstdlib>

#ifndef ORVEL_SYSTEM_LIBRARY_DIR
#define ORVEL_SYSTEM_LIBRARY_DIR "/usr/local/lib/orvel/system"
#endif

namespace orvel {

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(const std::string& path) {
    // A name without a slash would send dlopen through the library search path;
    // the system libraries must come from the system folder and nowhere else.
    if (path.find('/') == std::string::npos) return nullptr;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

DynamicLibrary::~DynamicLibrary() {
    dlclose(FHandle);
}

void* DynamicLibrary::Entry(const char* name) const {
    return dlsym(FHandle, name);
}

std::string SystemDirectory() {
    const char* configured = std::getenv("ORVEL_SYSTEM_DIR");
    if (configured && *configured) return configured;
    return ORVEL_SYSTEM_LIBRARY_DIR;
}

} // namespace orvel
