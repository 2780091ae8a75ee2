#pragma once
// A shared library loaded at run time: by its full path for the system
// services the saver only uses when they are installed (the password
// libraries), or by the system's own search (the music's decoder). Loading is
// the operating system's: its folder defines the members (posix/).

#include <memory>
#include <string>

namespace orvel {

class DynamicLibrary {
  public:
    // The library at `path`, or null when it is missing or cannot be loaded.
    // Only that exact file is tried: no search path is consulted.
    static std::unique_ptr<DynamicLibrary> Load(const std::string& path);
    // As Load, except that a bare file name is looked for where the system
    // looks for libraries (its search path, the folders it was told of).
    static std::unique_ptr<DynamicLibrary> LoadSearched(const std::string& name);
    ~DynamicLibrary(); // releases the library, unless it is to be kept loaded

    // Leaves the library loaded after this goes: code it started may still run.
    void KeepLoaded() { FKeep = true; }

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
    bool FKeep = false;
};

// The folder of the system libraries: ORVEL_SYSTEM_DIR when set, else the
// installation's library folder. Never empty.
std::string SystemDirectory();

} // namespace orvel
