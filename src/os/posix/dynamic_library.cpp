#include "os/dynamic_library.h"

#include <dlfcn.h>

namespace orvel {

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(const std::string& path) {
    // A name without a slash would send dlopen through the library search path;
    // the system libraries must come from the system folder and nowhere else.
    if (path.find('/') == std::string::npos) return nullptr;
    return LoadSearched(path);
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::LoadSearched(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return nullptr;
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

DynamicLibrary::~DynamicLibrary() {
    if (!FKeep) dlclose(FHandle);
}

void* DynamicLibrary::Entry(const char* name) const {
    return dlsym(FHandle, name);
}

} // namespace orvel
