#include "core/Support_Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

// The expected outputs below were computed apart from this code, by a separate script that
// follows the generator's description step by step (seeding through the 214013 / 2531011
// step with an arithmetic shift, then the WELL512 step with the mask).

namespace {
struct SeedCase {
    uint32_t seed;
    std::array<uint32_t, 6> outputs;
};
const SeedCase kSeedCases[] = {
    {0, {0xCDC05DCF, 0xF6780AEF, 0x41457DF1, 0xA5BC7F31, 0xE07406E7, 0x89D19EA2}},
    {1, {0x176C4976, 0x67312AE8, 0xE23C7AB9, 0x63FD35A0, 0x041D9375, 0xB385E392}},
    // 12345 sends the seeding step negative, so the arithmetic shift fills the high bits.
    {12345, {0x6645F496, 0x2034EB28, 0x82082B01, 0x7A69ECF3, 0x6CE1A31E, 0x0AB9B14F}},
    {0xFFFFFFFF, {0x9720E69D, 0x97B8085D, 0xEDA9CDE8, 0xCB5884DB, 0x08A972EF, 0x06A0185C}},
};

class SupportRandom : public ::testing::Test {
protected:
    void TearDown() override {
        Random_UseOldVersion(false);
        Random_SetSeed(0);
    }
};
} // namespace

TEST_F(SupportRandom, FirstOutputsAfterSeed) {
    for (const SeedCase& c : kSeedCases) {
        Random_SetSeed(c.seed);
        EXPECT_EQ(Random_GetSeed(), c.seed);
        for (size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_EQ(Random_Next(), c.outputs[i]) << "seed " << c.seed << " output " << i;
    }
}

TEST_F(SupportRandom, TwentiethOutputWrapsTheIndex) {
    Random_SetSeed(42);
    uint32_t last = 0;
    for (int i = 0; i < 20; ++i) last = Random_Next();
    EXPECT_EQ(last, 0x3C71D3B5u);
}

TEST_F(SupportRandom, ReseedingRestartsTheSequence) {
    Random_SetSeed(12345);
    for (int i = 0; i < 7; ++i) Random_Next();
    Random_SetSeed(12345);
    EXPECT_EQ(Random_Next(), kSeedCases[2].outputs[0]);
}

TEST_F(SupportRandom, OldVersionMask) {
    EXPECT_EQ(Random_GetMask(), kRandomMask);
    Random_UseOldVersion(true);
    EXPECT_EQ(Random_GetMask(), 0xDA442D20u);
    // The two masks differ only in bit 2, which (a << 5) never has set: the old mask yields the
    // same outputs, as the separate computation confirms.
    for (const SeedCase& c : kSeedCases) {
        Random_SetSeed(c.seed);
        for (size_t i = 0; i < c.outputs.size(); ++i) EXPECT_EQ(Random_Next(), c.outputs[i]) << c.seed;
    }
    Random_UseOldVersion(false);
    EXPECT_EQ(Random_GetMask(), 0xDA442D24u);
}

TEST_F(SupportRandom, IntTakesTheMagnitude) {
    Random_SetSeed(7);
    const uint32_t expected[] = {2, 0, 0, 2, 5, 5, 0, 0, 5, 3};
    for (uint32_t value : expected) EXPECT_EQ(Random_Int(-6), value);
    for (int i = 0; i < 10000; ++i) ASSERT_LT(Random_Int(-6), 6u);

    Random_SetSeed(0);
    EXPECT_EQ(Random_Int(1000), 0xCDC05DCFu % 1000);
    EXPECT_EQ(Random_Int(-2147483647 - 1), 0xF6780AEFu % 0x80000000u);
}

TEST_F(SupportRandom, IntOfZeroDrawsNothing) {
    Random_SetSeed(0);
    EXPECT_EQ(Random_Int(0), 0u);
    EXPECT_EQ(Random_Next(), kSeedCases[0].outputs[0]);
}

TEST_F(SupportRandom, Real) {
    Random_SetSeed(0);
    EXPECT_EQ(Random_Real(1.0), 0xCDC05DCF / 4294967296.0);
    EXPECT_EQ(Random_Real(10.0), 0xF6780AEF / 4294967296.0 * 10.0);
    const double negative = Random_Real(-4.0);
    EXPECT_LE(negative, 0.0);
    EXPECT_GT(negative, -4.0);
    EXPECT_EQ(negative, 0x41457DF1 / 4294967296.0 * -4.0);
}

TEST(SupportRandomStart, ProcessStartsSeededWithZero) {
    // A "threadsafe" death test runs in a freshly started copy of this program, so the
    // generator there is untouched by other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool fresh = Random_GetSeed() == 0 && Random_GetMask() == kRandomMask &&
                               Random_Next() == 0xCDC05DCFu && Random_Next() == 0xF6780AEFu;
            std::exit(fresh ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
