// Stands in for the system's password check: answers what "verify-result"
// says (default: accepted).
#include <cstdint>

#include "standin_log.h"

extern "C" __attribute__((visibility("default"))) std::int32_t VerifyScreenSavePwd(
    std::uint32_t owner) {
  standin::Note("VerifyScreenSavePwd " + std::to_string(owner));
  return static_cast<std::int32_t>(standin::Answer("verify-result", 1));
}
