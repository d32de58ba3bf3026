#include "shared/getrand.h"

#include <gtest/gtest.h>

namespace drubel {

// The first values of the C runtime's sequence from seed 1 (41, 18467, 6334, ...).
TEST(GetRand, ReproducesTheClassicSequence) {
    seedRandom(1);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int32_t e : expected) EXPECT_EQ(getrand(), e);
}

TEST(GetRand, StaysInFifteenBits) {
    seedRandom(12345);
    for (int i = 0; i < 100000; ++i) {
        int32_t r = getrand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, kRandMax);
    }
}

}  // namespace drubel
