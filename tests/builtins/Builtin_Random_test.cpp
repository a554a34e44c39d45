// The random built-ins after random_set_seed(1). The generator's first outputs for seed 1
// (0x176C4976, 0x67312AE8, 0xE23C7AB9, 0x63FD35A0) were computed apart from this code, and
// the expected draws from them by hand: random takes one output times 2^-32, irandom two
// (low word first, top bit cleared) modulo |n| + 1, choose one modulo the count.
#include "builtins/Builtin_TestSupport.h"

#include "builtins/Builtin_Direct_Math.h"
#include "core/Support_Random.h"
#include "support/Test_Clock.h"

namespace {
class RandomBuiltins : public ::testing::Test {
protected:
    void SetUp() override { call("random_set_seed", {N(1)}); }
    void TearDown() override {
        Random_UseOldVersion(false);
        Random_SetSeed(0);
    }
    ErrorCapture errors;
    BuiltinCaller call;
};
} // namespace

TEST_F(RandomBuiltins, FirstDrawsAfterSeedOne) {
    EXPECT_EQ(call.Number("random_get_seed"), 1);
    EXPECT_EQ(call.Number("random", {N(1)}), 0.09149607783183455);
    call("random_set_seed", {N(1)});
    EXPECT_EQ(call.Number("random", {N(10)}), 0.9149607783183455);
    call("random_set_seed", {N(1)});
    EXPECT_EQ(call.Number("random_range", {N(5), N(2)}), 2.2744882334955037); // low + u * (high - low)
    call("random_set_seed", {N(1)});
    // r = 0x67312AE8'176C4976 = 7435771636079151478; r mod 101 = 47.
    EXPECT_EQ(call.Number("irandom", {N(100)}), 47);
    // The next two outputs: r = 7204973943969315513; irandom(-3) = -(r mod 4) = -1.
    EXPECT_EQ(call.Number("irandom", {N(-3)}), -1);
    call("random_set_seed", {N(1)});
    EXPECT_EQ(call.Number("irandom_range", {N(10), N(1)}), 9); // 1 + r mod 10
    call("random_set_seed", {N(1)});
    EXPECT_EQ(call.Text("choose", {S("a"), S("b"), S("c")}), "b"); // 0x176C4976 mod 3 = 1
}

TEST_F(RandomBuiltins, ChoosePicksAndSharesTheArgument) {
    // 0x176C4976 mod 3 = 1, 0x67312AE8 mod 3 = 0, 0xE23C7AB9 mod 3 = 2.
    ScopedValue a(make_string("a")), b(make_string("b")), c(make_string("c")), result;
    const RefString* expected[] = {b.v.str, a.v.str, c.v.str};
    for (const RefString* block : expected) {
        CallShallow(result.v, "choose", {&a.v, &b.v, &c.v});
        ASSERT_EQ(result.v.kind, VALUE_STRING);
        EXPECT_EQ(result.v.str, block);
    }
    EXPECT_EQ(b.v.str->refCount, 1); // the result's reference went with the next pick
    EXPECT_EQ(call.Number("choose"), 0);
}

TEST_F(RandomBuiltins, DrawCountsAndRanges) {
    // irandom(0) is 0 and still takes two outputs; random(0) takes one.
    EXPECT_EQ(call.Number("irandom", {N(0)}), 0);
    EXPECT_EQ(Random_Next(), 0xE23C7AB9u);
    call("random_set_seed", {N(1)});
    EXPECT_EQ(call.Number("random", {N(0)}), 0);
    EXPECT_EQ(Random_Next(), 0x67312AE8u);
    call("random_set_seed", {N(1)});
    call("choose", {N(5)});
    EXPECT_EQ(Random_Next(), 0x67312AE8u);

    for (int i = 0; i < 200; ++i) {
        const double ranged = call.Number("irandom_range", {N(10), N(1)});
        ASSERT_TRUE(ranged >= 1 && ranged <= 10) << ranged;
        const double negative = call.Number("irandom", {N(-3)});
        ASSERT_TRUE(negative >= -3 && negative <= 0) << negative;
        const double real = call.Number("random_range", {N(5), N(2)});
        ASSERT_TRUE(real >= 2 && real < 5) << real;
        const double below = call.Number("random", {N(-2)});
        ASSERT_TRUE(below > -2 && below <= 0) << below;
    }
    EXPECT_EQ(call.Number("irandom_range", {N(3), N(3)}), 3);
}

TEST_F(RandomBuiltins, WidestRangesStayInsideAndNeverDivideByZero) {
    const double low = -9223372036854775808.0, high = 9223372036854775807.0;
    for (int i = 0; i < 50; ++i) {
        const double whole = call.Number("irandom_range", {N(low), N(high)});
        ASSERT_TRUE(whole >= low && whole <= high);
        const double wide = call.Number("irandom_range", {N(-4611686018427387904.0), N(6917529027641081856.0)});
        ASSERT_TRUE(wide >= -4611686018427387904.0 && wide <= 6917529027641081856.0) << wide;
    }
}

TEST_F(RandomBuiltins, SeedsAndTheMask) {
    call("random_set_seed", {N(4294967295.0)});
    EXPECT_EQ(call.Number("random_get_seed"), 4294967295.0);
    call("random_set_seed", {N(-1)}); // read as unsigned 32 bits
    EXPECT_EQ(call.Number("random_get_seed"), 4294967295.0);
    const double seed = call.Number("randomize");
    EXPECT_EQ(call.Number("random_get_seed"), seed);
    const double again = call.Number("randomise");
    EXPECT_EQ(call.Number("random_get_seed"), again);
    call("random_use_old_version", {N(1)});
    EXPECT_EQ(Random_GetMask(), kRandomMaskOld);
    call("random_use_old_version", {N(0)});
    EXPECT_EQ(Random_GetMask(), kRandomMask);
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(RandomBuiltins, RandomizeMixesTheClock) {
    TestClock clock(0x0000000500012345LL);
    // t = 0 microseconds since start + the start reading 0x5'00012345: lo = 0x00012345,
    // hi = 5; seed = (5 + 0x12345) ^ 0x0001 ^ (0x2345 << 16) = 0x2344234B.
    EXPECT_EQ(call.Number("randomize"), static_cast<double>(0x2344234Bu));
}

TEST_F(RandomBuiltins, FastRangeMatchesTheBuiltin) {
    const double fast = Direct_random_range(2, 5);
    call("random_set_seed", {N(1)});
    EXPECT_EQ(fast, call.Number("random_range", {N(2), N(5)}));
}
