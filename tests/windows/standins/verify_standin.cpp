// Stands in for the system's password check: answers what "verify-result"
// says (default: accepted). While a file "verify-hold" exists it stays in its
// "dialog" until "verify-release" appears, so a test can look at the screen.
#include <chrono>
#include <cstdint>
#include <thread>

#include "standin_log.h"

extern "C" __attribute__((visibility("default"))) std::int32_t
VerifyScreenSavePwd(std::uint32_t owner) {
    standin::Note("VerifyScreenSavePwd " + std::to_string(owner));
    if (std::FILE* hold = std::fopen(standin::FileIn("verify-hold").c_str(), "r")) {
        std::fclose(hold);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::FILE* release = std::fopen(standin::FileIn("verify-release").c_str(), "r")) {
                std::fclose(release);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return static_cast<std::int32_t>(standin::Answer("verify-result", 1));
}
