/*
 * Keeps the process-wide seed in one variable; each Generator made here refers to it, so every
 * draw through Random or Process advances the same sequence.
 */
#include "base/random.h"

#include <chrono>

namespace orvel {

namespace {
std::uint32_t gSeed = 0;
}

Generator Generator::Process() {
    return Generator(gSeed);
}

std::int32_t Random(std::int32_t n) {
    return Generator(gSeed)(n);
}

void Randomize() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto msOfDay = duration_cast<milliseconds>(now).count() % (24LL * 60 * 60 * 1000);
    gSeed = std::uint32_t(msOfDay);
}

std::uint32_t RandSeed() {
    return gSeed;
}
void SetRandSeed(std::uint32_t seed) {
    gSeed = seed;
}

} // namespace orvel
