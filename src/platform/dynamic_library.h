#pragma once
// A shared library loaded at run time by its full path, for the system services
// the saver only uses when they are installed (the password libraries).

#include <memory>
#include <string>

namespace orvel {

class DynamicLibrary {
  public:
    // The library at `path`, or null when it is missing or cannot be loaded.
    // Only that exact file is tried: no search path is consulted.
    static std::unique_ptr<DynamicLibrary> Load(const std::string& path);
    ~DynamicLibrary(); // releases the library

    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The entry point of that name, or null when the library lacks it.
    void* Entry(const char* name) const;

    // Typed form of Entry for a function pointer type F.
    template <class F> F EntryAs(const char* name) const {
        return reinterpret_cast<F>(Entry(name));
    }

  private:
    explicit DynamicLibrary(void* handle) : FHandle(handle) {}
    void* FHandle;
};

// The folder of the system libraries: ORVEL_SYSTEM_DIR when set, else the
// installation's library folder. Never empty.
std::string SystemDirectory();

} // namespace orvel
