// The run-time library's generator: the C library's linear congruential sequence.
#include "core/Support_RuntimeRandom.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the next count values from the shared generator in draw order, so the result depends on
// the seed set just before.
std::vector<int32_t> Draw(int count) {
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) values.push_back(RuntimeRandom_Next());
    return values;
}

TEST(RuntimeRandom, SeedOneGivesTheCLibrarysWellKnownSequence) {
    RuntimeRandom_Seed(1);
    EXPECT_EQ(Draw(6), (std::vector<int32_t>{41, 18467, 6334, 26500, 19169, 15724}));
}

TEST(RuntimeRandom, TheGameSeedGivesItsFirstValues) {
    RuntimeRandom_Seed(RUNTIME_RANDOM_GAME_SEED);
    EXPECT_EQ(Draw(6), (std::vector<int32_t>{15734, 17252, 2291, 16046, 9465, 19351}));
}

TEST(RuntimeRandom, TheStateWrapsAtThirtyTwoBitsAndValuesStayInRange) {
    RuntimeRandom_Seed(0xFFFFFFFFu);
    // 0xFFFFFFFF * 214013 + 2531011 modulo 2^32 is 2316998, whose bits 16..30 are 35.
    EXPECT_EQ(RuntimeRandom_Next(), 35);
    // After the wrap, 1000 more draws must each stay within 0..RUNTIME_RANDOM_MAX, so no value
    // comes out negative.
    for (int32_t value : Draw(1000)) {
        ASSERT_GE(value, 0);
        ASSERT_LE(value, RUNTIME_RANDOM_MAX);
    }
}

} // namespace
