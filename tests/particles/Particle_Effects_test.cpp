// The built-in effects: their systems and types, the effect scale, each effect's settings and
// placement draws, and clearing.
#include "particles/Particle_TestSupport.h"

#include "core/Support_Timer.h"
#include "particles/Particle_Effects.h"
#include "world/Room_Main.h"
#include "world/Variable_Global_BuiltIn.h"

namespace {

// Every test starts with a current 640 by 480 room at speed 30 and a measured rate of 30, so the
// effect scale is 1 until Rates changes it. The effects read both values from global state, which
// is why SetUp puts them there after the base fixture is ready. Tests then call Effect_Create,
// whose first argument picks the system below (true) or above (false), and read back the types,
// the particles or the log of random draws.
class EffectTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        room_.speed = 30;
        room_.width = 640;
        room_.height = 480;
        Room_SetCurrent(&room_);
        Variable_GlobalState().fps = 30;
    }
    // The current room points at a member of this fixture, so it is unset before the fixture goes
    // away.
    void TearDown() override {
        Room_SetCurrent(nullptr);
        Variable_GlobalState().fps = 0;
        ParticleTest::TearDown();
    }
    // The current room is room_ itself, so writing its speed is enough and the room need not be
    // set again.
    void Rates(int32_t roomSpeed, int32_t measured) {
        room_.speed = roomSpeed;
        Variable_GlobalState().fps = measured;
    }
    // Takes an effect type's own number, 0 to 34, and not its table index. The pointer is not
    // checked, so an effect must have been created first.
    static const ParticleType& EffectType(int32_t n) { return *ParticleType_Get(Effect_Type(n)); }
    static const std::vector<Particle>& Above() { return ParticleSystem_Get(Effect_AboveSystem())->particles; }
    CRunningRoom room_;
};

TEST_F(EffectTest, TheFirstEffectMakesTwoSystemsAndThirtyFiveTypesAfterTheScriptsOnes) {
    // Three script types take indices 0 to 2, so the 35 effect types follow at 3 to 37.
    for (int i = 0; i < 3; ++i) ParticleType_Create();
    Effect_Create(false, EF_RING, 0, 0, 1, 0xFFFFFF);
    EXPECT_EQ(ParticleSystem_TableLength(), 2);
    EXPECT_EQ(ParticleSystem_Get(Effect_BelowSystem())->depth, EFFECT_BELOW_DEPTH);
    EXPECT_EQ(ParticleSystem_Get(Effect_AboveSystem())->depth, EFFECT_ABOVE_DEPTH);
    EXPECT_EQ(Effect_Type(0), 3);
    EXPECT_EQ(Effect_Type(34), 37);
    Effect_Create(true, EF_STAR, 0, 0, 1, 0xFFFFFF);
    // Index 38 shows that the second effect reused the types already made.
    EXPECT_EQ(ParticleType_Create(), 38);
    EXPECT_EQ(ParticleSystem_Count(Effect_BelowSystem()), 1);
    EXPECT_EQ(ParticleSystem_Count(Effect_AboveSystem()), 1);
}

TEST_F(EffectTest, WithRoomLayersTheSystemsSitAtFiftyAndMinusFifteenThousand) {
    RunGameInfo info;
    info.version2 = true;
    // The flag has to be set before the systems exist, since the depths tested below are those
    // given at creation.
    Run_SetGameInfo(info);
    Effect_EnsureSystems();
    EXPECT_EQ(ParticleSystem_Get(Effect_BelowSystem())->depth, EFFECT_BELOW_DEPTH_LAYERS);
    EXPECT_EQ(ParticleSystem_Get(Effect_AboveSystem())->depth, EFFECT_ABOVE_DEPTH_LAYERS);
}

// The scale is 30 divided by the deciding rate and is capped at 1. The room speed decides while it
// is less than 1.2 times the measured rate: 60 / 55 is 1.09, giving 30 / 60. At 60 / 45, or 1.33,
// the measured rate decides. With 60 and 25 the quotient 30 / 25 is 1.2, cut to 1.
TEST_F(EffectTest, TheScaleFollowsTheRoomSpeedAndTheMeasuredRate) {
    const struct {
        int32_t speed, measured;
        float e;
    } cases[] = {
        {30, 30, 1},
        {60, 60, 0.5f},
        {60, 55, 0.5f},
        {60, 45, 30.0f / 45},
        {60, 25, 1},
        {25, 60, 1},
        // 1.2 times the measured rate or more: the measured rate decides.
        {120, 101, 0.25f},
        {120, 100, 0.3f},
    };
    for (const auto& c : cases) {
        Rates(c.speed, c.measured);
        EXPECT_FLOAT_EQ(Effect_SpeedScale(), c.e) << c.speed << " / " << c.measured;
    }
}

TEST_F(EffectTest, InVersionTwoTheGameTimerStandsInForTheRoomSpeed) {
    RunGameInfo info;
    info.version2 = true;
    Run_SetGameInfo(info);
    // The fraction is dropped: 30 / 60 gives exactly 0.5, while 30 / 60.7 would give about 0.494.
    // The room speed of 30 set next would give 1 if it were still used.
    Run_GameSpeedTimer().SetFPS(60.7);
    Rates(30, 60);
    EXPECT_FLOAT_EQ(Effect_SpeedScale(), 0.5f);
    // TearDown does not restore this timer, so the test does it.
    Run_GameSpeedTimer().SetFPS(30);
}

// At 60 steps per second (e = 0.5) a medium ring grows 0.125 a step and lives 26 to 29 steps.
TEST_F(EffectTest, TheScaleMultipliesSpeedsAndDividesLives) {
    Rates(60, 60);
    Effect_Create(false, EF_RING, 0, 0, 1, 0x00FF00);
    const ParticleType& ring = EffectType(7);
    // The medium ring's growth of 0.25 times the scale 0.5. The life bounds below are divided by
    // 0.5 instead, which doubles them.
    EXPECT_FLOAT_EQ(ring.sizeIncrease, 0.125f);
    EXPECT_EQ(ring.lifeMin, 26);
    EXPECT_EQ(ring.lifeMax, 30);
    EXPECT_EQ(ring.shape, PT_SHAPE_RING);
    EXPECT_EQ(ring.alpha[1], 0.5f);
    ASSERT_EQ(Above().size(), 1u);
    EXPECT_EQ(Above()[0].colour, 0x00FF00);
}

// Each size has its own type, 6 to 8 for the ring, so later creations in the loop leave the
// earlier sizes' types apart. Sizes 5 and -1 must both land on type 7.
TEST_F(EffectTest, SizeZeroIsSmallTwoLargeAndEverythingElseMedium) {
    const struct {
        int32_t size;
        int32_t type;
        float increase;
    } cases[] = {{0, 6, 0.15f}, {1, 7, 0.25f}, {2, 8, 0.4f}, {5, 7, 0.25f}, {-1, 7, 0.25f}};
    for (const auto& c : cases) {
        Effect_Create(false, EF_RING, 0, 0, c.size, 0);
        EXPECT_FLOAT_EQ(EffectType(c.type).sizeIncrease, c.increase) << c.size;
    }
}

TEST_F(EffectTest, AnUnknownKindMakesTheSystemsAndTypesButNoParticles) {
    // Kinds run from 0 to 11, so 12 and -1 lie just outside at either end.
    Effect_Create(false, 12, 0, 0, 1, 0);
    Effect_Create(true, -1, 0, 0, 1, 0);
    EXPECT_TRUE(Effect_TypesCreated());
    EXPECT_EQ(ParticleType_TableLength(), EFFECT_TYPE_COUNT);
    EXPECT_EQ(ParticleSystem_Count(Effect_AboveSystem()), 0);
    EXPECT_EQ(ParticleSystem_Count(Effect_BelowSystem()), 0);
}

TEST_F(EffectTest, ClearingRemovesTheParticlesOnlyAndNeedsNoSystems) {
    // Clearing before any effect must not create the systems as a side effect.
    Effect_Clear();
    EXPECT_EQ(ParticleSystem_TableLength(), 0);
    Effect_Create(false, EF_FIREWORK, 0, 0, 0, 0);
    Effect_Create(true, EF_FIREWORK, 0, 0, 0, 0);
    EXPECT_EQ(ParticleSystem_Count(Effect_AboveSystem()), 75);
    Effect_Clear();
    EXPECT_EQ(ParticleSystem_Count(Effect_AboveSystem()), 0);
    EXPECT_EQ(ParticleSystem_Count(Effect_BelowSystem()), 0);
    EXPECT_EQ(ParticleSystem_TableLength(), 2);
}

// Freeing all types and then making one script type puts that type at index 0, so the new effect
// types must start at 1. An index remembered from before would now point at the wrong type.
TEST_F(EffectTest, ADestroyedSystemOrFreedTypesAreMadeAgain) {
    Effect_Create(false, EF_SPARK, 0, 0, 1, 0);
    const int32_t above = Effect_AboveSystem();
    ParticleSystem_Destroy(above);
    ParticleType_FreeAll();
    ParticleType_Create();
    Effect_Create(false, EF_SPARK, 0, 0, 1, 0);
    EXPECT_TRUE(ParticleSystem_Exists(Effect_AboveSystem()));
    EXPECT_EQ(Effect_Type(0), 1);
    // The first spark went with its destroyed system, so only the new one is counted.
    EXPECT_EQ(ParticleSystem_Count(Effect_AboveSystem()), 1);
}

// Losing a single type does not cause the set to be made again, unlike freeing them all. A small
// smoke has six puffs, so the second creation writes six messages and the first none.
TEST_F(EffectTest, ADestroyedEffectTypeIsReportedAtEveryCreation) {
    Effect_Create(false, EF_SMOKE, 0, 0, 0, 0);
    ParticleType_Destroy(Effect_Type(15));
    Effect_Create(false, EF_SMOKE, 0, 0, 0, 0);
    EXPECT_EQ(TextCount(DebugText(), "part_particles_create :: particle type does not exist!\n"), 6);
}

TEST_F(EffectTest, AnExplosionIsTwentyParticlesInTheColourThenOneBlack) {
    Rates(60, 60);
    Effect_Create(false, EF_EXPLOSION, 50, 60, 2, 0x3366CC);
    ASSERT_EQ(Above().size(), 21u);
    // The black particle must come last, at index 20, and has a type of its own.
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(Above()[i].colour, 0x3366CC) << i;
    EXPECT_EQ(Above()[20].colour, 0);
    EXPECT_EQ(Above()[20].type, Effect_Type(5));
    const ParticleType& first = EffectType(4);
    EXPECT_FLOAT_EQ(first.speedMin, 3.5f);
    EXPECT_FLOAT_EQ(first.speedIncrease, -0.1f);
    EXPECT_EQ(first.lifeMin, 30);
    EXPECT_EQ(first.lifeMax, 40);
    EXPECT_FLOAT_EQ(EffectType(5).sizeIncrease, 0.2f);
    EXPECT_EQ(EffectType(5).alpha[0], 0.8f);
}

TEST_F(EffectTest, TheSmallStarsRangeIsReversedSoItsSizeIsNotDrawn) {
    Effect_Create(false, EF_STAR, 0, 0, 0, 0);
    // Orientation 0..360 takes one draw, then the seed; no size draw.
    EXPECT_EQ(random.log, (std::vector<std::string>{"real 1", "int 100000"}));
    EXPECT_EQ(Above()[0].size, 0.4f);
}

TEST_F(EffectTest, SmokeDrawsEachPuffsYOffsetBeforeItsX) {
    // The first number, 3, must go to y and the second, 7, to x; swapped draws would swap the two
    // offsets.
    random.Ints({3, 7});
    Effect_Create(false, EF_SMOKEUP, 100, 200, 0, 0);
    ASSERT_EQ(Above().size(), 6u);
    EXPECT_EQ(Above()[0].x, 102.0f); // 100 - 5 + 7
    EXPECT_EQ(Above()[0].y, 198.0f); // 200 - 5 + 3
    EXPECT_EQ((std::vector<std::string>(random.log.begin(), random.log.begin() + 5)),
              (std::vector<std::string>{"int 10", "int 10", "real 1", "real 1", "int 100000"}));
    EXPECT_EQ(EffectType(18).directionMin, 90.0f);
    EXPECT_EQ(EffectType(18).speedMin, 3.0f);
}

TEST_F(EffectTest, RainAndSnowCoverTheRoomWhateverThePoint) {
    Rates(60, 60);
    random.Reals({0.5, 0.25});
    Effect_Create(true, EF_RAIN, 5, 5, 0, 0);
    // This refers to the system's vector itself, not to a particle, so it stays valid when the
    // snow makes the array grow.
    const std::vector<Particle>& below = ParticleSystem_Get(Effect_BelowSystem())->particles;
    ASSERT_EQ(below.size(), 2u);
    EXPECT_FLOAT_EQ(below[0].x, 192.0f);    // 0.25 x 1.2 x 640
    EXPECT_FLOAT_EQ(below[0].y, -20.0f);    // 10 - 30
    EXPECT_EQ(EffectType(33).lifeMin, 192); // 480 x 0.2 / 0.5
    EXPECT_TRUE(EffectType(33).orientationRelative);
    // Starts the snow with an empty queue, so its first two reals are again y, then x.
    random.Reset();
    random.Reals({0.5, 0.25});
    Effect_Create(true, EF_SNOW, 5, 5, 1, 0);
    // Two small rain drops plus three medium snowflakes.
    EXPECT_EQ(below.size(), 5u);
    EXPECT_FLOAT_EQ(below[2].x, 132.0f); // 192 - 60
    EXPECT_EQ(EffectType(34).lifeMin, 480);
    EXPECT_EQ(EffectType(34).directionWiggle, 20.0f);
}

} // namespace
