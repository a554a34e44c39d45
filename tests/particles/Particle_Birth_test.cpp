// Particle birth: the random draws in their order, the ranges and distributions, the birth
// colour of every colour mode, and particle creation with its checks and growth.
#include "particles/Particle_TestSupport.h"

#include "gfx/Colour_Convert.h"

#include <cmath>

namespace {

using BirthTest = ParticleTest;

// An empty log means the random source was not consulted. The typed constant lets EXPECT_EQ
// compare a log with "no draws" directly.
const std::vector<std::string> kNoDraws;

TEST_F(BirthTest, EveryRangeIsDrawnInTheFixedOrderThenFrameAndSeed) {
    const int32_t system = NewSystem(), type = NewType();
    ParticleType_SetSpeed(type, 1, 3, 0, 0);
    ParticleType_SetDirection(type, 10, 20, 0, 0);
    ParticleType_SetOrientation(type, 0, 90, 0, 0, false);
    ParticleType_SetLife(type, 30, 40);
    ParticleType_SetSize(type, 0.5f, 1.5f, 0, 0);
    // The last flag asks for a random first frame. The integer draw below 10000 happens even
    // though the sprite id is -1, so it depends on the flag and not on a usable sprite.
    ParticleType_SetSprite(type, -1, true, false, true);
    // A single colour and the three alphas cost no draw, which is why the log holds just five
    // reals and two integers. The particle is born with the first alpha, 0.75.
    ParticleType_SetColor1(type, 0x123456);
    ParticleType_SetAlpha3(type, 0.75f, 0.5f, 0.25f);
    random.Reals({0.5, 0.25, 0.5, 0.95, 0.5});
    random.Ints({1234, 5678});
    ParticleSystem_CreateParticles(system, 7.5f, -3.25f, type, 1);
    EXPECT_EQ(random.log,
              (std::vector<std::string>{"real 1", "real 1", "real 1", "real 1", "real 1", "int 10000", "int 100000"}));
    const Particle& p = ParticleAt(system, 0);
    EXPECT_TRUE(p.alive);
    EXPECT_EQ(p.type, type);
    EXPECT_EQ(p.x, 7.5f);
    EXPECT_EQ(p.y, -3.25f);
    EXPECT_EQ(p.speed, 2.0f);
    EXPECT_EQ(p.direction, 12.5f);
    EXPECT_EQ(p.angle, 45.0f);
    EXPECT_EQ(p.life, 39); // 39.5 truncated
    EXPECT_EQ(p.age, 0);
    EXPECT_EQ(p.colour, 0x123456);
    EXPECT_EQ(p.alpha, 0.75f);
    EXPECT_EQ(p.size, 1.0f);
    EXPECT_EQ(p.frameOffset, 1234);
    EXPECT_EQ(p.seed, 5678);
}

// A range takes a draw only when its maximum lies above its minimum. The life of 100 is what a new
// type starts with, and without the random-frame flag the frame offset stays 0 with no draw for
// it.
TEST_F(BirthTest, FixedRangesDrawNothingAndOnlyTheSeedIsDrawn) {
    const int32_t system = NewSystem(), type = NewType();
    ParticleType_SetSpeed(type, 4, 2, 0, 0); // a maximum below the minimum gives the minimum
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    EXPECT_EQ(random.log, std::vector<std::string>{"int 100000"});
    EXPECT_EQ(ParticleAt(system, 0).speed, 4.0f);
    EXPECT_EQ(ParticleAt(system, 0).life, 100);
    EXPECT_EQ(ParticleAt(system, 0).frameOffset, 0);
}

// The second fraction gives 30 + 0.99999 x 10 = 39.9999, which is cut to 39. The two reals serve
// one particle each, because life is the only open range here and the seed is drawn as an integer.
TEST_F(BirthTest, LifeIsTheDrawTruncatedSoItNeverReachesTheMaximum) {
    const int32_t system = NewSystem(), type = NewType();
    ParticleType_SetLife(type, 30, 40);
    random.Reals({0.0, 0.99999});
    ParticleSystem_CreateParticles(system, 0, 0, type, 2);
    EXPECT_EQ(ParticleAt(system, 0).life, 30);
    EXPECT_EQ(ParticleAt(system, 1).life, 39);
}

// The fractions are the uniform draws fed to the function in order. The draw count includes
// refused pairs, so a gaussian that refuses once and then accepts counts 4.
struct RangeCase {
    const char* name;
    float min, max;
    int32_t distribution;
    std::vector<double> fractions;
    float expected;
    size_t draws;
};

TEST_F(BirthTest, RandomRangeFollowsItsDistribution) {
    // The gaussian cases place x + 3 on a scale of 0 to 6 and map that onto the range. The inverse
    // gaussian leaves a positive x where it is and adds 6 to a negative one, so x = 1.5 gives 2 +
    // 4 x 1.5 / 6 = 3.
    const RangeCase cases[] = {
        {"equal bounds draw nothing", 5, 5, PS_DISTR_GAUSSIAN, {}, 5, 0},
        {"max below min draws nothing", 5, 3, PS_DISTR_LINEAR, {}, 5, 0},
        {"linear", 2, 6, PS_DISTR_LINEAR, {0.25}, 3, 1},
        // x = (0.75 - 0.5) x 6 = 1.5, accepted by 0.2 < exp(-1.125): 2 + 4 x 4.5 / 6.
        {"gaussian", 2, 6, PS_DISTR_GAUSSIAN, {0.75, 0.2}, 5, 2},
        // x = -3 is refused by 0.5 >= exp(-4.5); the second pair is taken.
        {"gaussian after a refusal", 2, 6, PS_DISTR_GAUSSIAN, {0.0, 0.5, 0.75, 0.2}, 5, 4},
        {"inverse gaussian above the middle", 2, 6, PS_DISTR_INVGAUSSIAN, {0.75, 0.2}, 3, 2},
        // x = -1.5 moves to 4.5: values near the ends are the frequent ones.
        {"inverse gaussian below the middle", 2, 6, PS_DISTR_INVGAUSSIAN, {0.25, 0.2}, 5, 2},
        {"unknown distribution is linear", 0, 10, 7, {0.5}, 5, 1},
        // 30 + 10 x (1 - 1e-12) rounds to 40 in single precision; the maximum is never given.
        {"never the maximum", 30, 40, PS_DISTR_LINEAR, {1 - 1e-12}, std::nextafter(40.0f, 30.0f), 1},
    };
    for (const RangeCase& c : cases) {
        // Without the reset, the log would add up over the cases and the draw counts at the end of
        // the loop would not match.
        random.Reset();
        for (double f : c.fractions) random.Reals({f});
        const float value = Particle_RandomRange(c.min, c.max, c.distribution);
        EXPECT_FLOAT_EQ(value, c.expected) << c.name;
        // The strict comparison is needed beside EXPECT_FLOAT_EQ, which accepts neighbouring
        // floats and would let 40 pass for the value just under it. Closed or reversed ranges are
        // left out because they return the minimum, which is not below the maximum.
        if (c.max > c.min) {
            EXPECT_LT(value, c.max) << c.name;
        }
        EXPECT_EQ(random.log.size(), c.draws) << c.name;
    }
}

// The setup is a plain function pointer, so the lambdas in the table cannot capture anything and
// receive the type id as their argument. The draw count leaves out the seed.
struct ColourCase {
    const char* name;
    void (*setUp)(int32_t type);
    std::vector<double> fractions;
    int32_t expected;
    size_t draws;
};

TEST_F(BirthTest, BirthColourOfEveryMode) {
    // Colours keep red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue. The mix spends
    // one draw on all its channels, and half of 255 comes out as 128 there, while the random RGB
    // case truncates the same 127.5 to 127.
    const ColourCase cases[] = {
        {"one colour", [](int32_t t) { ParticleType_SetColor1(t, 0x010203); }, {}, 0x010203, 0},
        {"two colours start at the first",
         [](int32_t t) { ParticleType_SetColor2(t, 0x0000FF, 0xFF0000); },
         {},
         0x0000FF,
         0},
        {"three colours start at the first",
         [](int32_t t) { ParticleType_SetColor3(t, 0x00FF00, 0xFF0000, 0x0000FF); },
         {},
         0x00FF00,
         0},
        // red 10..20, green 100..200, blue 0..255, each at half its range and truncated.
        {"random RGB",
         [](int32_t t) { ParticleType_SetColorRGB(t, 10, 20, 100, 200, 0, 255); },
         {0.5, 0.5, 0.5},
         15 | 150 << 8 | 127 << 16,
         3},
        // Only the channel bytes count: 300 lies above a byte and keeps its low 8 bits (44).
        {"random RGB wraps to bytes", [](int32_t t) { ParticleType_SetColorRGB(t, 300, 300, 0, 0, 0, 0); }, {}, 44, 0},
        // Hue 85 of 255 is 120 degrees: full saturation and value give pure green.
        {"random HSV", [](int32_t t) { ParticleType_SetColorHSV(t, 80, 90, 255, 255, 255, 255); }, {0.5}, 0x00FF00, 1},
        {"mix", [](int32_t t) { ParticleType_SetColorMix(t, 0x0000FF, 0xFF0000); }, {0.5}, 0x800080, 1},
    };
    for (const ColourCase& c : cases) {
        Particle_Init();
        random.Reset();
        const int32_t system = NewSystem(), type = NewType();
        c.setUp(type);
        for (double f : c.fractions) random.Reals({f});
        ParticleSystem_CreateParticles(system, 0, 0, type, 1);
        EXPECT_EQ(ParticleAt(system, 0).colour, c.expected) << c.name;
        EXPECT_EQ(random.log.size(), c.draws + 1) << c.name; // and the seed
    }
}

// The given colour replaces the birth colour but does not save its draw. For a given type, both
// creation calls therefore use up the same random numbers, and swapping one for the other does not
// shift later draws.
TEST_F(BirthTest, CreationWithAColourOverridesTheBirthColour) {
    const int32_t system = NewSystem(), type = NewType();
    ParticleType_SetColorMix(type, 0x0000FF, 0xFF0000);
    ParticleSystem_CreateParticlesColor(system, 1, 2, type, 0x00FF00, 3);
    ASSERT_EQ(ParticleSystem_Count(system), 3);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ParticleAt(system, i).colour, 0x00FF00);
    EXPECT_EQ(random.log.size(), 6u); // the mix is still drawn, then the seed, for each
}

// The ids are checked before any particle is made, so asking for five particles still writes one
// line and draws nothing. The colour variant reports under the same function name as the plain
// one, which is why the counts are 2.
TEST_F(BirthTest, MissingSystemOrTypeIsWrittenOncePerCallAndNothingIsMade) {
    const int32_t system = NewSystem(), type = NewType();
    ParticleSystem_CreateParticles(system + 1, 0, 0, type, 5);
    ParticleSystem_CreateParticlesColor(-1, 0, 0, type, 0, 5);
    EXPECT_EQ(TextCount(DebugText(), "part_particles_create :: particle system does not exist!\n"), 2);
    ParticleSystem_CreateParticles(system, 0, 0, type + 1, 5);
    // The number is 0 here and the missing type is still written, so the id check comes before the
    // check of the number.
    ParticleSystem_CreateParticlesColor(system, 0, 0, -1, 0, 0);
    EXPECT_EQ(TextCount(DebugText(), "part_particles_create :: particle type does not exist!\n"), 2);
    EXPECT_EQ(ParticleSystem_Count(system), 0);
    EXPECT_EQ(random.log, kNoDraws);
}

TEST_F(BirthTest, ZeroOrNegativeNumbersCreateNothingAndSayNothing) {
    const int32_t system = NewSystem(), type = NewType();
    ParticleSystem_CreateParticles(system, 0, 0, type, 0);
    ParticleSystem_CreateParticles(system, 0, 0, type, -3);
    EXPECT_EQ(ParticleSystem_Count(system), 0);
    EXPECT_TRUE(DebugText().empty());
}

// Single creations grow the particle array 100 slots at a time.
TEST_F(BirthTest, CreationGrowsTheArrayByAHundredSlots) {
    // The first particle reserves 100 slots. The next 150 fill the remaining 99 and need 51 more,
    // so one further step to 200 is enough for 151. Growth moves the particles, so a reference to
    // one does not survive it.
    const int32_t system = NewSystem(), type = NewType();
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    EXPECT_EQ(ParticleSystem_Get(system)->particles.capacity(), 100u);
    ParticleSystem_CreateParticles(system, 0, 0, type, 150);
    EXPECT_EQ(ParticleSystem_Count(system), 151);
    EXPECT_EQ(ParticleSystem_Get(system)->particles.capacity(), 200u);
}

} // namespace
