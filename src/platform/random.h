#pragma once
// The one process-wide pseudo-random generator every random choice of the
// saver draws from (picture order, transition styles, placement, music order).
// Only the main thread uses it.

#include <cstdint>

namespace orvel {

// A uniform integer r with 0 <= r < n, and 0 for n = 0. Each draw advances the
// 32-bit linear congruential seed (seed * 134775813 + 1) and returns the high
// 32 bits of the 64-bit product seed * n (n taken as unsigned).
std::int32_t Random(std::int32_t n);

// Reseeds from the current UTC time of day in milliseconds.
void Randomize();

// The seed as it stands; setting it makes the following draws repeatable
// (tests and tools).
std::uint32_t RandSeed();
void SetRandSeed(std::uint32_t seed);

// The seed Randomize() takes for a given UTC time of day.
constexpr std::uint32_t TimeOfDaySeed(int hours, int minutes, int seconds, int milliseconds) {
    return std::uint32_t(((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds);
}

} // namespace orvel
