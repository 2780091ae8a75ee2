/*
 * Checks only that the test binary builds, links and runs.
 */
#include <gtest/gtest.h>

TEST(Build, CompilesAndLinks) { SUCCEED(); }
