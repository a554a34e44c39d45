// Emitters: their slots and settings, bursts over each region shape and distribution with the
// draws they take, and streams in the update.
#include "particles/Particle_TestSupport.h"

namespace {

using EmitterTest = ParticleTest;

// The index of an emitter is its place in the array, so destroying emitter 0 must not shift
// emitter 1. The next creation fills the free slot 0, and the one after that, with no slot free,
// appends index 2.
TEST_F(EmitterTest, ADestroyedEmitterKeepsItsSlotAndTheNextCreateReusesItCleared) {
    const int32_t system = NewSystem(), type = NewType();
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
    EXPECT_EQ(ParticleEmitter_Create(system), 1);
    // Gives the slot values that differ from the defaults, so that anything left over after reuse
    // would be seen.
    ParticleEmitter_SetRegion(system, 0, 1, 2, 3, 4, PS_SHAPE_ELLIPSE, PS_DISTR_GAUSSIAN);
    ParticleEmitter_SetStream(system, 0, type, 5);
    ParticleEmitter_Destroy(system, 0);
    EXPECT_FALSE(ParticleEmitter_Exists(system, 0));
    EXPECT_TRUE(ParticleEmitter_Exists(system, 1));
    EXPECT_EQ(ParticleSystem_Get(system)->emitters.size(), 2u);
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
    // The reference is used only until the next creation, which may move the array.
    const ParticleEmitter& e = ParticleSystem_Get(system)->emitters[0];
    EXPECT_TRUE(e.used);
    EXPECT_EQ(e.xmax, 0.0f);
    EXPECT_EQ(e.shape, PS_SHAPE_RECTANGLE);
    EXPECT_EQ(e.streamNumber, 0);
    EXPECT_EQ(ParticleEmitter_Create(system), 2);
    EXPECT_EQ(ParticleEmitter_Create(system + 1), -1);
}

TEST_F(EmitterTest, SettersActOnUsedEmittersButStreamsAreStoredForAnyValidIndex) {
    const int32_t system = NewSystem(), type = NewType();
    ParticleEmitter_Create(system);
    ParticleEmitter_Create(system);
    ParticleEmitter_Destroy(system, 1);
    // The region call is ignored because the emitter is unused, while the stream call below only
    // needs the index to lie inside the array.
    ParticleEmitter_SetRegion(system, 1, 5, 6, 7, 8, PS_SHAPE_LINE, PS_DISTR_LINEAR);
    ParticleEmitter_SetStream(system, 1, type, 4);
    const ParticleEmitter& unused = ParticleSystem_Get(system)->emitters[1];
    EXPECT_EQ(unused.xmin, 0.0f);
    EXPECT_EQ(unused.streamNumber, 4);
    EXPECT_EQ(unused.streamType, type);
    ParticleSystem_Update(system); // an unused emitter never streams
    EXPECT_EQ(ParticleSystem_Count(system), 0);

    ParticleEmitter_SetRegion(system, 0, 5, 6, 7, 8, PS_SHAPE_LINE, PS_DISTR_INVGAUSSIAN);
    // Clearing puts the region and distribution back to their defaults but leaves the emitter in
    // use, unlike destroying it.
    ParticleEmitter_Clear(system, 0);
    const ParticleEmitter& cleared = ParticleSystem_Get(system)->emitters[0];
    EXPECT_TRUE(cleared.used);
    EXPECT_EQ(cleared.ymax, 0.0f);
    EXPECT_EQ(cleared.distribution, PS_DISTR_LINEAR);
    // Checked before the failing stream calls, this shows that the ignored region call above wrote
    // no message.
    EXPECT_TRUE(DebugText().empty());

    ParticleEmitter_SetStream(system + 1, 0, type, 1);
    // The array holds two emitters, so 2 is the first index past the end. It and -1 give the
    // emitter message; the missing system is reported by a message of its own.
    ParticleEmitter_SetStream(system, 2, type, 1);
    ParticleEmitter_SetStream(system, -1, type, 1);
    EXPECT_EQ(TextCount(DebugText(), "part_emitter_stream :: particle system does not exist!\n"), 1);
    EXPECT_EQ(TextCount(DebugText(), "part_emitter_stream :: specified emitter does not exist\n"), 2);
}

// Unlike destroying emitters one by one, this shrinks the array to nothing, so numbering starts
// again at 0.
TEST_F(EmitterTest, DestroyAllEmptiesTheEmitterArray) {
    const int32_t system = NewSystem();
    ParticleEmitter_Create(system);
    ParticleEmitter_Create(system);
    ParticleEmitter_DestroyAll(system);
    EXPECT_FALSE(ParticleEmitter_Exists(system, 0));
    EXPECT_EQ(ParticleSystem_Get(system)->emitters.size(), 0u);
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
}

// The fractions are the reals handed out in the order they are drawn, and x and y are where the
// one particle must end up.
struct BurstCase {
    const char* name;
    int32_t shape;
    int32_t distribution;
    std::vector<double> fractions;
    float x, y;
};

// Region 0..100 x 0..200, one particle; every real drawn is listed.
TEST_F(EmitterTest, BurstsPlaceParticlesByShapeAndDistribution) {
    // A plain draw takes u, then v. The corner (0.9, 0.9) is 0.4 + 0.4 from the middle, over the
    // diamond's 0.5, while (0.6, 0.7) is 0.3 away and gives 60, 140. The line draws v but ignores
    // it. Gaussian draws come in pairs, a position and an acceptance value: 0.75 gives x = (0.75 -
    // 0.5) x 6 = 1.5, and the inverse form turns that into 1.5 / 6 = 0.25. A coin below 0.5
    // redraws u, otherwise v.
    const BurstCase cases[] = {
        {"rectangle", PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR, {0.25, 0.5}, 25, 100},
        {"ellipse refuses a corner", PS_SHAPE_ELLIPSE, PS_DISTR_LINEAR, {0.0, 0.0, 0.5, 0.75}, 50, 150},
        {"diamond refuses a corner", PS_SHAPE_DIAMOND, PS_DISTR_LINEAR, {0.9, 0.9, 0.6, 0.7}, 60, 140},
        {"line takes u for both", PS_SHAPE_LINE, PS_DISTR_LINEAR, {0.25, 0.9}, 25, 50},
        // u from x = 1.5 (0.25), v from x = -1.5 moved to 4.5 (0.75); the coin 0.3 redraws u.
        {"inverse gaussian redraws u",
         PS_SHAPE_RECTANGLE,
         PS_DISTR_INVGAUSSIAN,
         {0.75, 0.2, 0.25, 0.2, 0.3, 0.6},
         60,
         150},
        {"inverse gaussian redraws v",
         PS_SHAPE_RECTANGLE,
         PS_DISTR_INVGAUSSIAN,
         {0.75, 0.2, 0.25, 0.2, 0.5, 0.1},
         25,
         20},
        {"inverse gaussian line draws no coin", PS_SHAPE_LINE, PS_DISTR_INVGAUSSIAN, {0.75, 0.2, 0.25, 0.2}, 25, 50},
        // The first point (0, 0.25) after its coin lies outside the ellipse and is drawn again.
        {"inverse gaussian ellipse still refuses",
         PS_SHAPE_ELLIPSE,
         PS_DISTR_INVGAUSSIAN,
         {0.75, 0.2, 0.75, 0.2, 0.3, 0.0, 0.75, 0.2, 0.25, 0.2, 0.7, 0.5},
         25,
         100},
        // x = (0.5 - 0.5) x 6 = 0 is accepted at once: the middle of the region.
        {"gaussian", PS_SHAPE_RECTANGLE, PS_DISTR_GAUSSIAN, {0.5, 0.1, 0.5, 0.1}, 50, 100},
        {"unknown shape covers the rectangle", 9, PS_DISTR_LINEAR, {0.1, 0.2}, 10, 40},
    };
    for (const BurstCase& c : cases) {
        // Each case starts with empty tables and an empty draw queue, so no case depends on the
        // one before.
        Particle_Init();
        random.Reset();
        const int32_t system = NewSystem(), type = NewType();
        const int32_t emitter = ParticleEmitter_Create(system);
        ParticleEmitter_SetRegion(system, emitter, 0, 100, 0, 200, c.shape, c.distribution);
        for (double f : c.fractions) random.Reals({f});
        ParticleEmitter_Burst(system, emitter, type, 1);
        ASSERT_EQ(ParticleSystem_Count(system), 1) << c.name;
        EXPECT_FLOAT_EQ(ParticleAt(system, 0).x, c.x) << c.name;
        EXPECT_FLOAT_EQ(ParticleAt(system, 0).y, c.y) << c.name;
        // An empty queue rules out too few draws, and the log length below rules out too many.
        EXPECT_EQ(random.QueuedReals(), 0u) << c.name << ": fewer draws than listed";
        EXPECT_EQ(random.log.size(), c.fractions.size() + 1) << c.name; // and the seed
    }
}

// A burst of -n asks for Random_Int (n) and emits one particle when the answer is 0, a chance of 1
// in n.
TEST_F(EmitterTest, NegativeBurstNumbersEmitOneParticleByChance) {
    const int32_t system = NewSystem(), type = NewType();
    const int32_t emitter = ParticleEmitter_Create(system);
    random.defaultInt = 7;
    ParticleEmitter_Burst(system, emitter, type, -1); // Random_Int (1) is always 0
    EXPECT_EQ(ParticleSystem_Count(system), 1);
    random.Reset();
    // With -2 the answer 1 emits nothing and the 0 that follows emits one.
    random.Ints({1, 0});
    ParticleEmitter_Burst(system, emitter, type, -2);
    EXPECT_EQ(ParticleSystem_Count(system), 1);
    // The chance is the only draw here, since no particle was made that would need a seed.
    EXPECT_EQ(random.log, std::vector<std::string>{"int 2"});
    ParticleEmitter_Burst(system, emitter, type, -2);
    EXPECT_EQ(ParticleSystem_Count(system), 2);
    ParticleEmitter_Burst(system, emitter, type, 0);
    EXPECT_EQ(ParticleSystem_Count(system), 2);
}

// A burst grows the particle array once, to exactly what it needs.
TEST_F(EmitterTest, ABurstGrowsTheArrayToExactlyWhatItNeeds) {
    const int32_t system = NewSystem(), type = NewType();
    const int32_t emitter = ParticleEmitter_Create(system);
    ParticleEmitter_Burst(system, emitter, type, 30);
    EXPECT_EQ(ParticleSystem_Get(system)->particles.capacity(), 30u);
    ParticleEmitter_Burst(system, emitter, type, 5);
    EXPECT_EQ(ParticleSystem_Get(system)->particles.capacity(), 35u);
    // A single creation into a full array adds room for 100 more, 35 + 100, where a burst adds
    // only its own number.
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    EXPECT_EQ(ParticleSystem_Get(system)->particles.capacity(), 135u);
}

TEST_F(EmitterTest, BurstsOfAMissingTypeAreWrittenOncePerParticle) {
    const int32_t system = NewSystem();
    const int32_t emitter = ParticleEmitter_Create(system);
    ParticleEmitter_Burst(system, emitter, 42, 3);
    EXPECT_EQ(TextCount(DebugText(), "part_particles_create :: particle type does not exist!\n"), 3);
    // A missing emitter or system ends the burst silently. Type 0 does not exist either, yet no
    // type message is added, so the total of three lines stays.
    ParticleEmitter_Burst(system, emitter + 1, 0, 3);
    ParticleEmitter_Burst(system + 1, emitter, 0, 3);
    EXPECT_EQ(TextCount(DebugText(), "\n"), 3);
}

TEST_F(EmitterTest, StreamsBurstAfterTheOtherPassesOfEveryUpdate) {
    const int32_t system = NewSystem(), type = NewType();
    ParticleType_SetSpeed(type, 1, 1, 0, 0);
    const int32_t emitter = ParticleEmitter_Create(system);
    // A region of no width or height fixes the birth place at 10, 20, so any change in x comes
    // from motion.
    ParticleEmitter_SetRegion(system, emitter, 10, 10, 20, 20, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
    ParticleEmitter_SetStream(system, emitter, type, 3);
    ParticleSystem_Update(system);
    ASSERT_EQ(ParticleSystem_Count(system), 3);
    EXPECT_EQ(ParticleAt(system, 0).age, 0);
    EXPECT_EQ(ParticleAt(system, 0).x, 10.0f); // born after the motion pass
    // The first three particles age by one and move one pixel, then three more are born at the end
    // of the array with age 0.
    ParticleSystem_Update(system);
    ASSERT_EQ(ParticleSystem_Count(system), 6);
    EXPECT_EQ(ParticleAt(system, 0).age, 1);
    EXPECT_FLOAT_EQ(ParticleAt(system, 0).x, 11.0f);
    EXPECT_EQ(ParticleAt(system, 5).age, 0);
    // Destroying the emitter stops the stream but leaves the particles it has already made.
    ParticleEmitter_Destroy(system, emitter);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_Count(system), 6);
}

} // namespace
