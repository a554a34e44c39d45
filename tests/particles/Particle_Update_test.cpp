// The update of a system: ageing with death and step spawns, the motion and appearance vectors,
// and which systems the frame's particle stage updates.
#include "particles/Particle_TestSupport.h"

#include "devtools/Profiler.h"
#include "gfx/Colour_Convert.h"
#include "world/Frame_Diagnostics.h"
#include "world/Step_Main.h"

#include <cmath>

namespace {

using UpdateTest = ParticleTest;

// Equal bounds fix the life, so a test can count the updates up to a particle's death.
int32_t TypeWithLife(int32_t life) {
    const int32_t type = ParticleType_Create();
    ParticleType_SetLife(type, life, life);
    return type;
}

void UpdateTimes(int32_t system, int times) {
    for (int i = 0; i < times; ++i) ParticleSystem_Update(system);
}

// The parent reaches its life of 1 in the first update and is replaced by two children. These join
// the array while ageing is still under way, so they are aged to 1 as well, and the motion that
// follows carries them from x 10 to 10 + 3 = 13.
TEST_F(UpdateTest, AParticleOfLifeOneDiesAndItsDeathSpawnsAreAgedAndMovedInTheSameUpdate) {
    const int32_t system = NewSystem();
    const int32_t child = TypeWithLife(100);
    ParticleType_SetSpeed(child, 3, 3, 0, 0);
    const int32_t parent = TypeWithLife(1);
    ParticleType_SetDeath(parent, 2, child);
    ParticleSystem_CreateParticles(system, 10, 20, parent, 1);
    ParticleSystem_Update(system);
    ASSERT_EQ(ParticleSystem_Count(system), 2);
    for (size_t i = 0; i < 2; ++i) {
        const Particle& p = ParticleAt(system, i);
        EXPECT_EQ(p.type, child);
        EXPECT_EQ(p.age, 1);
        EXPECT_FLOAT_EQ(p.x, 13.0f);
        EXPECT_FLOAT_EQ(p.y, 20.0f);
    }
}

// Zero does not mean endless: the first update raises the age to 1, which is past the life, and
// the three particles are gone.
TEST_F(UpdateTest, ALifeOfZeroEndsAtTheFirstUpdateWithoutMoving) {
    const int32_t system = NewSystem();
    const int32_t type = TypeWithLife(0);
    ParticleType_SetSpeed(type, 5, 5, 0, 0);
    ParticleSystem_CreateParticles(system, 0, 0, type, 3);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_Count(system), 0);
}

TEST_F(UpdateTest, SurvivorsKeepTheirOrderAndTheArrayItsCapacity) {
    const int32_t system = NewSystem();
    const int32_t shortLived = TypeWithLife(1), longLived = TypeWithLife(5);
    // Each particle's x is its place in this list, so the survivors can be told apart: 0 and 2
    // die, and 1, 3 and 4 must close up in that order.
    const int32_t order[5] = {shortLived, longLived, shortLived, longLived, longLived};
    for (int i = 0; i < 5; ++i) ParticleSystem_CreateParticles(system, static_cast<float>(i), 0, order[i], 1);
    ParticleSystem_Update(system);
    ASSERT_EQ(ParticleSystem_Count(system), 3);
    EXPECT_EQ(ParticleAt(system, 0).x, 1.0f);
    EXPECT_EQ(ParticleAt(system, 1).x, 3.0f);
    EXPECT_EQ(ParticleAt(system, 2).x, 4.0f);
    // Removal shrinks only the count; the storage reserved for 100 particles is kept for later
    // births.
    EXPECT_EQ(ParticleSystem_Get(system)->particles.capacity(), 100u);
}

// A negative number -n spawns one particle when one draw times n truncates to 0.
TEST_F(UpdateTest, NegativeSpawnNumbersAreAOneInNChanceOfOneDraw) {
    const int32_t system = NewSystem();
    const int32_t spawned = TypeWithLife(100);
    const int32_t dying = TypeWithLife(1);
    ParticleType_SetDeath(dying, -4, spawned);
    ParticleSystem_CreateParticles(system, 0, 0, dying, 2);
    // Creating the particles drew their seeds, so the log is emptied here to hold only what the
    // update draws.
    random.Reset();
    random.Reals({0.2, 0.3}); // 0.8 truncates to 0: a spawn; 1.2 does not
    ParticleSystem_Update(system);
    // The first particle draws 0.2 * 4 = 0.8 and spawns, and the seed of the newborn is drawn at
    // once, before the second particle makes its own draw of 0.3 * 4 = 1.2. The entries also show
    // that the draw is from a range of 1 and is scaled by 4 afterwards.
    EXPECT_EQ(random.log, (std::vector<std::string>{"real 1", "int 100000", "real 1"}));
    EXPECT_EQ(ParticleSystem_Count(system), 1);

    const int32_t stepping = TypeWithLife(100);
    ParticleType_SetStep(stepping, -4, spawned);
    // Removes the particle left from the death case, so that the count below covers only the
    // stepping particle and its one spawn.
    ParticleSystem_ClearParticles(system);
    ParticleSystem_CreateParticles(system, 0, 0, stepping, 1);
    random.Reset();
    random.Reals({0.9, 0.1}); // 3.6: nothing; then 0.4: one particle
    UpdateTimes(system, 2);
    EXPECT_EQ(ParticleSystem_Count(system), 2);
}

// The report is made once per step setting instead of once per particle and update.
TEST_F(UpdateTest, AStepTypeEqualToItsOwnTypeIsReportedOnceAndSpawnsNothing) {
    const int32_t system = NewSystem();
    const int32_t type = TypeWithLife(100);
    ParticleType_SetStep(type, 1, type);
    ParticleSystem_CreateParticles(system, 0, 0, type, 3);
    // Three particles over two updates meet the forbidden step six times, yet one report is
    // expected. Ageing goes on as usual.
    UpdateTimes(system, 2);
    EXPECT_EQ(ParticleSystem_Count(system), 3);
    EXPECT_EQ(ParticleAt(system, 0).age, 2);
    const std::string message = "Error: a particle cannot spawn another of the same type";
    EXPECT_EQ(TextCount(ErrorText(), message), 1) << ErrorText();
    // Setting the step again allows one more report, even though the type named is the same as
    // before.
    ParticleType_SetStep(type, 2, type);
    ParticleSystem_Update(system);
    EXPECT_EQ(TextCount(ErrorText(), message), 2);
    EXPECT_EQ(ParticleSystem_Count(system), 3);
}

// Unlike a step, a death may spawn the particle's own type, since the old particle goes as the new
// one comes and the number does not grow.
TEST_F(UpdateTest, ADeathTypeEqualToItsOwnTypeIsAllowed) {
    const int32_t system = NewSystem();
    const int32_t type = TypeWithLife(2);
    ParticleType_SetDeath(type, 1, type);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    UpdateTimes(system, 2);
    ASSERT_EQ(ParticleSystem_Count(system), 1);
    // An age of 1 shows that this is the successor, born and aged in the second update; the
    // original would be at 2.
    EXPECT_EQ(ParticleAt(system, 0).age, 1);
    EXPECT_TRUE(ErrorText().empty());
}

// Two types spawning each other every step, or a type dying at once into itself, would spawn
// for ever within one update; the chain stops after PARTICLE_SPAWN_GENERATIONS generations.
TEST_F(UpdateTest, SpawnChainsWithinOneUpdateEnd) {
    const int32_t system = NewSystem();
    const int32_t a = TypeWithLife(100), b = TypeWithLife(100);
    ParticleType_SetStep(a, 1, b);
    ParticleType_SetStep(b, 1, a);
    ParticleSystem_CreateParticles(system, 0, 0, a, 1);
    ParticleSystem_Update(system);
    // Each generation adds one particle to the first and nothing dies, as both lives are 100. The
    // types alternate from a at index 0, so the last one is a again when the number of generations
    // is even.
    EXPECT_EQ(ParticleSystem_Count(system), 1 + PARTICLE_SPAWN_GENERATIONS);
    EXPECT_EQ(ParticleAt(system, PARTICLE_SPAWN_GENERATIONS).type, PARTICLE_SPAWN_GENERATIONS % 2 == 0 ? a : b);

    const int32_t instant = TypeWithLife(1);
    // Here each newborn dies in the update that made it. The last generation allowed dies too but
    // spawns no successor, so the system ends up empty.
    ParticleType_SetDeath(instant, 1, instant);
    ParticleSystem_ClearParticles(system);
    ParticleSystem_CreateParticles(system, 0, 0, instant, 1);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_Count(system), 0);
}

TEST_F(UpdateTest, SpeedFallsByItsIncreaseAndStopsAtZero) {
    const int32_t system = NewSystem();
    const int32_t type = TypeWithLife(100);
    ParticleType_SetSpeed(type, 2, 2, -1, 0);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    // The increase is applied before the move: the first update lowers the speed from 2 to 1 and
    // then moves by 1, not 2. The third would take it to -1 but holds it at 0, so the particle
    // never runs backwards.
    const float speeds[3] = {1, 0, 0}, xs[3] = {1, 1, 1};
    for (int i = 0; i < 3; ++i) {
        ParticleSystem_Update(system);
        EXPECT_EQ(ParticleAt(system, 0).speed, speeds[i]) << i;
        EXPECT_FLOAT_EQ(ParticleAt(system, 0).x, xs[i]) << i;
    }
}

// Gravity is added as a vector, so a particle with no speed takes both its speed and its direction
// from it. Down is positive y, and the move already uses the new speed.
TEST_F(UpdateTest, GravityTurnsAParticleAtRestDownwards) {
    const int32_t system = NewSystem();
    const int32_t type = TypeWithLife(100);
    ParticleType_SetGravity(type, 0.5f, 270);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    ParticleSystem_Update(system);
    const Particle& p = ParticleAt(system, 0);
    EXPECT_FLOAT_EQ(p.speed, 0.5f);
    EXPECT_NEAR(p.direction, 270.0f, 1e-4);
    EXPECT_NEAR(p.x, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
}

// Gravity sideways on a particle moving up: the new direction is measured anticlockwise and
// wrapped into [0, 360).
TEST_F(UpdateTest, GravityGivesTheCombinedSpeedAndDirection) {
    const int32_t system = NewSystem();
    const int32_t type = TypeWithLife(100);
    ParticleType_SetSpeed(type, 1, 1, 0, 0);
    ParticleType_SetDirection(type, 90, 90, 0, 0);
    // Moving up is (0, -1) on the screen and gravity towards 0 degrees adds (1, 0). The sum (1,
    // -1) has length sqrt(2) and points to 45 degrees, and one update moves the particle by
    // exactly that vector.
    ParticleType_SetGravity(type, 1, 0);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    ParticleSystem_Update(system);
    const Particle& p = ParticleAt(system, 0);
    EXPECT_FLOAT_EQ(p.speed, std::sqrt(2.0f));
    EXPECT_NEAR(p.direction, 45.0f, 1e-4);
    EXPECT_NEAR(p.x, 1.0f, 1e-5);
    EXPECT_NEAR(p.y, -1.0f, 1e-5);

    ParticleType_SetDirection(type, 0, 0, 0, 0);
    ParticleType_SetGravity(type, 2, 90);
    ParticleType_SetSpeed(type, 2, 2, 0, 0);
    ParticleSystem_ClearParticles(system);
    // Speed and direction are taken over at birth, so they have to be set before this call.
    // Gravity is read from the type at each update, so the value set after the birth is the one
    // that counts.
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    ParticleType_SetGravity(type, 4, 270); // (2, 0) + (0, +4 down): 297 degrees or so
    ParticleSystem_Update(system);
    // The angle below the horizontal is atan2(4, 2), about 63.4 degrees, which wraps to 360 - 63.4
    // = 296.6 instead of staying negative.
    EXPECT_NEAR(ParticleAt(system, 0).direction, 360.0f - std::atan2(4.0f, 2.0f) * 180.0f / 3.14159265f, 1e-3);
}

TEST_F(UpdateTest, IncreasesAddToDirectionAngleAndSize) {
    const int32_t system = NewSystem();
    const int32_t type = TypeWithLife(100);
    ParticleType_SetDirection(type, 10, 10, 5, 0);
    ParticleType_SetOrientation(type, 30, 30, -7, 0, false);
    ParticleType_SetSize(type, 1, 1, -0.4f, 0);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    UpdateTimes(system, 3);
    // Three updates give a direction of 10 + 3 * 5 = 25 and an angle of 30 - 3 * 7 = 9.
    const Particle& p = ParticleAt(system, 0);
    EXPECT_FLOAT_EQ(p.direction, 25.0f);
    EXPECT_FLOAT_EQ(p.angle, 9.0f);
    EXPECT_EQ(p.size, 0.0f); // 0.6, 0.2, then below 0: held at 0
}

// With seed 0 the direction wiggle's offset at ages 6, 12, 18 and 24 is 0, +10, 0 and -10.
TEST_F(UpdateTest, TheDirectionWiggleIsATriangleWaveOfTwentyFourSteps) {
    const int32_t system = NewSystem();
    const int32_t type = TypeWithLife(1000);
    ParticleType_SetSpeed(type, 1, 1, 0, 0);
    ParticleType_SetDirection(type, 0, 0, 0, 10);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    // The recorder answers the seed draw with its default of 0, and the expected offsets hold for
    // that seed.
    ASSERT_EQ(ParticleAt(system, 0).seed, 0);
    // Entry k belongs to age 6 * (k + 1). The fifth, at age 30, is one period after age 6 and so
    // repeats its 0.
    const float offsets[5] = {0, 10, 0, -10, 0};
    for (int k = 0; k < 5; ++k) {
        const Particle before = ParticleAt(system, 0);
        UpdateTimes(system, 5);
        // Has to be a copy, because the next update changes the particle in place and the
        // difference of the two positions is what is measured.
        const Particle middle = ParticleAt(system, 0);
        ParticleSystem_Update(system);
        const Particle& after = ParticleAt(system, 0);
        ASSERT_EQ(after.age, 6 * (k + 1));
        const double radians = offsets[k] * 3.14159265358979 / 180.0;
        EXPECT_NEAR(after.x - middle.x, std::cos(radians), 1e-4) << "age " << after.age;
        // The sine is negated because y grows downwards while angles run anticlockwise.
        EXPECT_NEAR(after.y - middle.y, -std::sin(radians), 1e-4) << "age " << after.age;
        EXPECT_EQ(after.direction, 0.0f); // the wiggle moves the particle but is not kept
        (void)before;
    }
}

TEST_F(UpdateTest, TheSpeedWiggleUsesItsOwnTwentyStepWave) {
    const int32_t system = NewSystem();
    const int32_t type = TypeWithLife(1000);
    ParticleType_SetSpeed(type, 1, 1, 0, 0.5f);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    random.Ints({});
    // Seed 0: age 5 gives 0, age 10 gives +1 (speed 1.5), age 20 gives -1 (speed 0.5).
    float previous = 0;
    // Indexed by age, so entry 0 stays unused.
    float moves[21] = {};
    for (int age = 1; age <= 20; ++age) {
        ParticleSystem_Update(system);
        // With direction 0 the whole move is along x, so the step in x equals the speed in effect
        // at that age.
        moves[age] = ParticleAt(system, 0).x - previous;
        previous = ParticleAt(system, 0).x;
    }
    EXPECT_NEAR(moves[5], 1.0f, 1e-5);
    // The wave value is scaled by the wiggle of 0.5 and added to the speed of 1: a peak of +1
    // gives 1.5, a trough of -1 gives 0.5, and the crossings at ages 5 and 15 leave 1.
    EXPECT_NEAR(moves[10], 1.5f, 1e-5);
    EXPECT_NEAR(moves[15], 1.0f, 1e-5);
    EXPECT_NEAR(moves[20], 0.5f, 1e-5);
    // The wiggle affects only the move; the stored speed is unchanged, so the offsets do not pile
    // up from one update to the next.
    EXPECT_EQ(ParticleAt(system, 0).speed, 1.0f);
}

TEST_F(UpdateTest, AlphaFollowsItsThreePointsOverTheLife) {
    const int32_t system = NewSystem();
    const int32_t type = TypeWithLife(100);
    ParticleType_SetAlpha2(type, 1, 0);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    // The first alpha point is in place from birth, before any update has run.
    EXPECT_EQ(ParticleAt(system, 0).alpha, 1.0f);
    const struct {
        int updates;
        float alpha;
    } points[] = {{1, 0.99f}, {49, 0.5f}, {49, 0.01f}};
    // The update counts add up to ages 1, 50 and 99. The check stops at 99 because the hundredth
    // update would remove the particle, and there would be nothing left to read.
    for (const auto& point : points) {
        UpdateTimes(system, point.updates);
        EXPECT_NEAR(ParticleAt(system, 0).alpha, point.alpha, 1e-6) << "age " << ParticleAt(system, 0).age;
    }
}

TEST_F(UpdateTest, ColoursFadeOverTheLifeInTheFadingModesOnly) {
    const int32_t system = NewSystem();
    const int32_t two = TypeWithLife(10), three = TypeWithLife(10), one = TypeWithLife(10);
    ParticleType_SetColor2(two, 0x0000FF, 0xFF0000);
    ParticleType_SetColor3(three, 0x000000, 0x0000FF, 0x00FF00);
    ParticleType_SetColor1(one, 0x0000FF);
    ParticleSystem_CreateParticlesColor(system, 0, 0, two, 0x123456, 1);
    ParticleSystem_CreateParticles(system, 0, 0, three, 1);
    ParticleSystem_CreateParticlesColor(system, 0, 0, one, 0x123456, 1);
    ParticleSystem_Update(system);
    // The given colour of a fading type lasts until the first update; other modes keep it.
    EXPECT_EQ(ParticleAt(system, 0).colour, static_cast<int32_t>(GR_MergeColour(0x0000FF, 0xFF0000, 0.1f)));
    // Three colours split the life into two halves, so age 1 of 10 is already 0.2 of the way to
    // the second colour, while the two-colour fade is at 0.1.
    EXPECT_EQ(ParticleAt(system, 1).colour, static_cast<int32_t>(GR_MergeColour(0x000000, 0x0000FF, 0.2f)));
    EXPECT_EQ(ParticleAt(system, 2).colour, 0x123456);
    UpdateTimes(system, 4); // age 5: half life
    // Halfway between 0 and 255 is 127.5, and the expected 0x80 shows that it is rounded up. The
    // three-colour type stands exactly on its middle colour at this age.
    EXPECT_EQ(ParticleAt(system, 0).colour, 0x800080);
    EXPECT_EQ(ParticleAt(system, 1).colour, 0x0000FF);
    UpdateTimes(system, 3); // age 8: 0.6 of the way from colour 2 to colour 3
    // The lowest byte falls to 0.4 * 255 = 102 (0x66) while the next rises to 0.6 * 255 = 153
    // (0x99).
    EXPECT_EQ(ParticleAt(system, 1).colour, 0x009966);
}

TEST_F(UpdateTest, ParticlesOfAMissingTypeAgeButNeitherMoveNorSpawn) {
    const int32_t system = NewSystem();
    const int32_t spawned = TypeWithLife(100);
    const int32_t type = TypeWithLife(3);
    ParticleType_SetSpeed(type, 5, 5, 0, 0);
    ParticleType_SetDeath(type, 4, spawned);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    // Destroying a type leaves its particles in the system. They keep their own life, here 3, but
    // find no type to take motion or spawns from.
    ParticleType_Destroy(type);
    UpdateTimes(system, 2);
    EXPECT_EQ(ParticleAt(system, 0).age, 2);
    EXPECT_EQ(ParticleAt(system, 0).x, 0.0f);
    // A type made later in the same slot takes the particle over.
    ASSERT_EQ(ParticleType_Create(), type);
    ParticleType_SetSpeed(type, 0, 0, 2, 0);
    // The particle ends by the life of 3 it got at birth, not by the new type's default of 100.
    // The four death spawns belonged to the destroyed type and do not happen.
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_Count(system), 0); // age 3 of life 3: removed, and the new type spawns nothing
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    ParticleType_Destroy(type);
    // This particle was born with the default life of 100, so 100 updates are just enough to
    // remove it even though its type is gone.
    UpdateTimes(system, 100);
    EXPECT_EQ(ParticleSystem_Count(system), 0);
}

// A new system takes part in the frame stage unless it is switched off. Switching it off affects
// only that stage: a direct update call still ages the particles.
TEST_F(UpdateTest, TheFrameStageUpdatesOnlyAutomaticSystems) {
    const int32_t automatic = NewSystem(), manual = NewSystem();
    const int32_t type = TypeWithLife(100);
    ParticleSystem_SetAutomaticUpdate(manual, false);
    ParticleSystem_CreateParticles(automatic, 0, 0, type, 1);
    ParticleSystem_CreateParticles(manual, 0, 0, type, 1);
    ParticleSystem_UpdateAll();
    EXPECT_EQ(ParticleAt(automatic, 0).age, 1);
    EXPECT_EQ(ParticleAt(manual, 0).age, 0);
    ParticleSystem_Update(manual);
    EXPECT_EQ(ParticleAt(manual, 0).age, 1);
}

TEST_F(UpdateTest, TheFrameStageIsTimedUnderItsProfilerMarker) {
    CProfiler::Init(nullptr, 0, false);
    Profiler_SetEnabled(true);
    CProfiler::BeginFrame();
    ParticleSystem_UpdateAll();
    CProfiler::EndFrame();
    ASSERT_EQ(g_Profiler.markers.size(), 2u);
    // The category sits in the top four bits of the key and the marker's own number below it.
    EXPECT_EQ(g_Profiler.markers[1].key, (PROFILER_CATEGORY_RUNNER << 28) | PROFILE_PARTICLE_SYSTEM_UPDATE_ALL);
    EXPECT_EQ(g_Profiler.markers[1].calls, 1u);
    // An empty stack shows that each marker opened during the frame was closed again.
    EXPECT_TRUE(g_Profiler.stack.empty());
    // The profiler's state is global and the fixture does not reset it, so the test has to shut it
    // down itself. The name lookup that follows works without a running profiler.
    CProfiler::Shutdown();
    EXPECT_STREQ(Step_ProfilerMarkerName(PROFILE_PARTICLE_SYSTEM_UPDATE_ALL), "ParticleSystem_UpdateAll");
}

} // namespace
