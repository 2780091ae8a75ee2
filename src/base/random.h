#pragma once
// The one process-wide pseudo-random generator every random choice of the
// saver draws from (picture order, transition styles, placement, music order).
// Only the main thread uses it.

#include <cstdint>

namespace orvel {

// Draws from a seed its owner holds: a uniform integer r with 0 <= r < n, and 0
// for n = 0. Each draw advances the 32-bit linear congruential seed
// (seed * 134775813 + 1) and returns the high 32 bits of the 64-bit product
// seed * n (n taken as unsigned). Copies draw from the same seed.
class Generator {
  public:
    explicit Generator(std::uint32_t& seed) : seed_(&seed) {}
    // The process-wide generator, the one Random draws from.
    static Generator Process();

    std::int32_t operator()(std::int32_t n) const {
        *seed_ = *seed_ * 134775813u + 1u;
        return std::int32_t((std::uint64_t(*seed_) * std::uint32_t(n)) >> 32);
    }

  private:
    std::uint32_t* seed_;
};

// One draw from the process-wide generator.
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
