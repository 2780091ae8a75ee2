// Stands in for the system's password-change dialog: notes its arguments and
// returns what "change-result" says (default 7).
#include <cstdint>

#include "standin_log.h"

extern "C" __attribute__((visibility("default"))) std::int32_t
PwdChangePasswordA(const char* provider, std::uint32_t owner, std::uint32_t a, std::uint32_t b) {
    standin::Note("PwdChangePasswordA " + std::string(provider) + " " + std::to_string(owner) +
                  " " + std::to_string(a) + " " + std::to_string(b));
    return static_cast<std::int32_t>(standin::Answer("change-result", 7));
}
