/*
 * Finds the running program's real path through /proc/self/exe, and the picture helper beside it
 * when that copy is executable, else in ORVEL_HELPER_DIR.
 */
#include "os/paths.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace orvel {

std::string ResolvedExePath() {
    std::error_code ec;
    const auto real = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An unreadable link gives "", and the helper search then goes straight to ORVEL_HELPER_DIR.
    return ec ? std::string() : real.string();
}

std::string PictureHelperProgram() {
    static constexpr char kName[] = "orvel-picture-helper";
    const std::string running = ResolvedExePath();
    if (!running.empty()) {
        const std::string beside = std::filesystem::path(running).replace_filename(kName).string();
        if (::access(beside.c_str(), X_OK) == 0) return beside;
    }
    return std::string(ORVEL_HELPER_DIR) + "/" + kName;
}

} // namespace orvel
