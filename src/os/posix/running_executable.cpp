#include "os/paths.h"

#include <filesystem>
#include <system_error>

namespace orvel {

std::string ResolvedExePath() {
    std::error_code ec;
    const auto real = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : real.string();
}

} // namespace orvel
