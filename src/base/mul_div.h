#pragma once
// The integer scaling all pixel geometry of the picture component goes through.

#include <cstdint>

namespace orvel {

// a * b / c with a 64-bit intermediate, rounded to the nearest integer with
// halves away from zero. Like the platform call it stands in for, it returns -1
// when c is 0 or the result does not fit in 32 bits, so a degenerate size gives
// a harmless value instead of a trap.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

} // namespace orvel
