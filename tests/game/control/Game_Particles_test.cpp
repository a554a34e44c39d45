// The game's particle set-up on the real game: the two systems, the 27 types with the settings of
// their table rows and the rain emitter; freed at game end and made again at the same slots by
// every restart, so the particle tables stay as they were after 100 restarts.
#include "game/Game_Harness.h"

#include "Game_Assets.h"
#include "control/Game_Particles.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"

#include <gtest/gtest.h>

namespace {

// Starts a new game in each test and inspects the particle tables it leaves behind. A global holds
// only a type's or system's number, which is looked up in the table to reach the settings; the
// tests check that result for null before reading it. Counting the live entries and comparing them
// with the table length shows whether slots are reused or the tables grow. The tests cover the
// numbering, then sampled settings, then a hundred restarts.
ParticleType* TypeOf(const GameHarness& game, GlobalSlot global) {
    return ParticleType_Get(static_cast<int32_t>(game.GlobalNumber(global)));
}

// Walks the whole table and counts the occupied slots. The table length alone would not do,
// because it can include slots whose type has been freed.
int32_t LiveTypes() {
    int32_t live = 0;
    for (int32_t t = 0; t < ParticleType_TableLength(); ++t) live += ParticleType_Exists(t) ? 1 : 0;
    return live;
}

// Counts occupied system slots in the same way, so a freed system still inside the table is left
// out.
int32_t LiveSystems() {
    int32_t live = 0;
    for (int32_t s = 0; s < ParticleSystem_TableLength(); ++s) live += ParticleSystem_Exists(s) ? 1 : 0;
    return live;
}

using game::kGameParticleTypes;

TEST(GameParticles, TwoSystemsTwentySevenTypesInTableOrderAndTheRainEmitter) {
    GameHarness game;
    ASSERT_TRUE(game.Start()) << game.Log();
    EXPECT_EQ(LiveSystems(), 2);
    EXPECT_EQ(LiveTypes(), 27);
    // Each global must hold its own position in the array, 0 to 26. This ties the order of
    // creation to the order of the array, so moving an entry in only one of them fails here.
    for (int i = 0; i < 27; ++i) EXPECT_EQ(game.GlobalNumber(kGameParticleTypes[i]), i) << "type " << i << " in order";

    const ParticleSystem* main = ParticleSystem_Get(static_cast<int32_t>(game.GlobalNumber(kGlobal_p_system)));
    const ParticleSystem* bullets = ParticleSystem_Get(static_cast<int32_t>(game.GlobalNumber(kGlobal_p_bullet)));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(main->depth, 0);
    // In GameMaker a lower depth is drawn nearer the front, so the bullet system's particles lie
    // over those of the main system.
    EXPECT_EQ(bullets->depth, -2);
    // Must stop the test on failure: the next line indexes the list with the emitter's number, and
    // with one emitter only index 0 is valid.
    ASSERT_EQ(main->emitters.size(), 1u);
    const ParticleEmitter& rain = main->emitters[static_cast<size_t>(game.GlobalNumber(kGlobal_partRainEmit))];
    EXPECT_TRUE(rain.used);
    EXPECT_EQ(rain.xmin, 0);
    EXPECT_EQ(rain.xmax, 960);
    EXPECT_EQ(rain.ymin, 0);
    EXPECT_EQ(rain.ymax, 8);
    EXPECT_EQ(rain.shape, PS_SHAPE_LINE);
    EXPECT_EQ(rain.distribution, PS_DISTR_LINEAR);
    EXPECT_EQ(rain.streamNumber, 0) << "nothing streams from it";
}

// Samples types whose rows use different settings, and also checks that a setting a row leaves out
// keeps its default, such as the blending of the life bonus or the direction of the charge. The
// loop at the end covers what all types have in common.
TEST(GameParticles, TypesCarryTheSettingsOfTheirRows) {
    GameHarness game;
    ASSERT_TRUE(game.Start()) << game.Log();

    const ParticleType* med = TypeOf(game, kGlobal_partExplosionMed);
    ASSERT_NE(med, nullptr);
    EXPECT_EQ(med->shape, PT_SHAPE_FLARE);
    EXPECT_EQ(med->sizeMin, 2);
    EXPECT_EQ(med->sizeMax, 4);
    // The size changes by this much each step, so a particle born at size 2 has shrunk to 0 after
    // four steps, its shortest life.
    EXPECT_EQ(med->sizeIncrease, -0.5f);
    EXPECT_EQ(med->colourMode, PARTICLE_COLOUR_TWO);
    EXPECT_EQ(med->colour[0], 16777215);
    // Colours are packed with red in the low byte, green times 256 and blue times 65536: 128 +
    // 40704 + 16711680 = 16752512.
    EXPECT_EQ(med->colour[1], 128 + 159 * 256 + 255 * 65536);
    EXPECT_TRUE(med->additive);
    EXPECT_EQ(med->lifeMin, 4);
    EXPECT_EQ(med->lifeMax, 5);
    EXPECT_EQ(med->speedMin, 0.75f);
    EXPECT_EQ(med->speedMax, 1.5f);
    EXPECT_EQ(med->directionMax, 360);

    const ParticleType* amu = TypeOf(game, kGlobal_partAmu);
    ASSERT_NE(amu, nullptr);
    EXPECT_EQ(amu->sprite, kSprite_spr_effect_ofuda);
    EXPECT_TRUE(amu->animate);
    EXPECT_FALSE(amu->stretch);
    EXPECT_FALSE(amu->randomFrame);
    EXPECT_EQ(amu->orientationMin, 90);
    EXPECT_EQ(amu->orientationMax, 90);
    EXPECT_FALSE(amu->additive);
    EXPECT_EQ(amu->speedMin, 5);
    // Directions are in degrees with 90 pointing up, so these particles rise within 2 degrees of
    // vertical.
    EXPECT_EQ(amu->directionMin, 88);
    EXPECT_EQ(amu->directionMax, 92);

    const ParticleType* graze = TypeOf(game, kGlobal_partGraze);
    ASSERT_NE(graze, nullptr);
    EXPECT_EQ(graze->sprite, kSprite_spr_graze_tick);
    EXPECT_TRUE(graze->animate && graze->randomFrame);
    EXPECT_EQ(graze->alpha[0], 1);
    EXPECT_EQ(graze->alpha[2], 0) << "alpha 1 to 0";
    // The f suffix matters: 0.1 has no exact binary form, so the double 0.1 would not equal the
    // single-precision value.
    EXPECT_EQ(graze->gravityAmount, 0.1f);
    // 270 degrees points down the screen, so the ticks fall as they fade.
    EXPECT_EQ(graze->gravityDirection, 270);
    EXPECT_EQ(graze->lifeMin, 15);
    EXPECT_EQ(graze->lifeMax, 25);

    const ParticleType* bonus = TypeOf(game, kGlobal_partLifeBonus);
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->shape, PT_SHAPE_RING);
    EXPECT_EQ(bonus->sizeIncrease, 0.25f) << "it grows";
    EXPECT_FALSE(bonus->additive) << "blending left as made";

    const ParticleType* charge = TypeOf(game, kGlobal_partCharge);
    ASSERT_NE(charge, nullptr);
    EXPECT_TRUE(charge->stretch);
    EXPECT_FALSE(charge->animate);
    EXPECT_EQ(charge->orientationIncrease, -3);
    EXPECT_EQ(charge->directionMax, 0) << "direction left at its default";

    const ParticleType* needle = TypeOf(game, kGlobal_partNeedle);
    ASSERT_NE(needle, nullptr);
    // The three alpha entries are start, middle and end of life: 0, 1, 0 fades in and then out
    // again.
    EXPECT_EQ(needle->alpha[0], 0);
    EXPECT_EQ(needle->alpha[1], 1);
    EXPECT_EQ(needle->alpha[2], 0);
    EXPECT_EQ(needle->orientationWiggle, 1);
    EXPECT_EQ(needle->directionWiggle, 1);
    EXPECT_EQ(needle->colour[0], 4235519);
    EXPECT_EQ(needle->colour[1], 255);

    const ParticleType* rocket = TypeOf(game, kGlobal_partRocket);
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->alpha[2], 0.25f) << "fades only to a quarter";
    EXPECT_EQ(rocket->directionMin, 268);
    EXPECT_EQ(rocket->directionMax, 272);

    const ParticleType* rain = TypeOf(game, kGlobal_partRain);
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->shape, PT_SHAPE_PIXEL);
    EXPECT_EQ(rain->lifeMin, 200);
    EXPECT_EQ(rain->directionMin, 225);
    // Runs over the whole array, including the types not sampled above, and stops at the first
    // global that names no live type.
    for (GlobalSlot global : kGameParticleTypes) {
        const ParticleType* type = TypeOf(game, global);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->xscale, 1);
        EXPECT_EQ(type->yscale, 1);
        EXPECT_FALSE(type->orientationRelative);
    }
}

// Restarts from the title room (where obj_control_part frees the set-up at game end) and from
// the start-up room (where nothing frees it and the next Game Start takes the leftovers back).
TEST(GameParticles, RestartsFreeAndRebuildTheSetUpWithFlatTables) {
    GameHarness game;
    ASSERT_TRUE(game.Start()) << game.Log();
    const uint64_t first = game.WorldHash();
    for (int restart = 0; restart < 100; ++restart) {
        // Even restarts go through the title room and odd ones start from the start-up room where
        // the last restart ended, so each way is tried 50 times, in turn.
        if (restart % 2 == 0) {
            game.RequestRoom(kRoom_rm_menu);
            game.Run(1);
            ASSERT_EQ(game.Room(), kRoom_rm_menu);
        }
        game.RequestRestart();
        game.Run(1);
        ASSERT_EQ(game.Room(), kRoom_rm_intro) << "restart " << restart;
        // Checked inside the loop so that a failure names the first restart that lost or leaked
        // something.
        ASSERT_EQ(LiveTypes(), 27) << "restart " << restart;
        ASSERT_EQ(LiveSystems(), 2) << "restart " << restart;
    }
    // The length shows what the live counts cannot: a rebuild into new slots would keep 27 types
    // alive while the table grew with each restart.
    EXPECT_EQ(ParticleType_TableLength(), 27);
    EXPECT_EQ(ParticleSystem_TableLength(), 2);
    for (int i = 0; i < 27; ++i) EXPECT_EQ(game.GlobalNumber(kGameParticleTypes[i]), i) << "the same slots again";
    EXPECT_NE(game.WorldHash(), first) << "the generator moved on";
    EXPECT_TRUE(game.Errors().empty()) << game.Log();
}

} // namespace
