// MulDiv rounding and the process-wide generator's exact sequence.

#include "base/mul_div.h"
#include "base/random.h"

#include <gtest/gtest.h>

#include <climits>

namespace orvel {
namespace {

// MulDiv multiplies in a width where 1000000 * 1000000 = 10^12 still fits, then rounds the
// quotient half away from zero: 10 * 3 / 4 = 7.5 gives 8, -7.5 gives -8, 5/3 gives 2 and 4/3 gives
// 1.
TEST(MulDiv, RoundsHalvesAwayFromZeroWithWideIntermediate) {
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {10, 3, 4, 8},
        {-10, 3, 4, -8},
        {10, -3, 4, -8},
        {10, 3, -4, -8},
        {-10, -3, 4, 8},
        {5, 1, 3, 2},
        {4, 1, 3, 1},
        {-4, 1, 3, -1},
        {0, 7, 9, 0},
        {1000000, 1000000, 1000, 1000000000},
        {INT_MAX, 2, 2, INT_MAX},
        {INT_MIN, 1, 1, INT_MIN},
        {7, 7, 0, -1},             // no divisor
        {INT_MAX, INT_MAX, 1, -1}, // result beyond 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Random, FollowsTheLinearCongruentialSequence) {
    SetRandSeed(0);
    const int expected[] = {0, 31, 861, 202, 272, 671};
    for (const int value : expected)
        EXPECT_EQ(Random(1000), value);
    EXPECT_EQ(RandSeed(), 2884733762u);

    SetRandSeed(0xFFFFFFFFu); // the seed wraps modulo 2^32
    EXPECT_EQ(Random(INT_MAX), 2080095741);
    EXPECT_EQ(RandSeed(), 4160191484u);
}

// Random(0) yields 0 but still steps the generator, so it moves every later draw.
TEST(Random, ZeroRangeGivesZeroAndDrawsStayInRange) {
    SetRandSeed(12345);
    EXPECT_EQ(Random(0), 0);
    EXPECT_NE(RandSeed(), 12345u) << "a draw of 0 still advances the seed";
    for (int i = 0; i < 1000; ++i) {
        const int r = Random(7);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 7);
    }
}

// TimeOfDaySeed counts milliseconds since midnight: 1:02:03.004 is 3600000 + 120000 + 3000 + 4 =
// 3723004, and the day's last millisecond is 86399999, which bounds the seed Randomize sets.
TEST(Random, ReseedsFromTheTimeOfDay) {
    EXPECT_EQ(TimeOfDaySeed(0, 0, 0, 0), 0u);
    EXPECT_EQ(TimeOfDaySeed(1, 2, 3, 4), 3723004u);
    EXPECT_EQ(TimeOfDaySeed(23, 59, 59, 999), 86399999u);
    Randomize();
    EXPECT_LT(RandSeed(), 86400000u);
}

} // namespace
} // namespace orvel
