// Our physics particles: the exact rules (a lone particle's fall, the group grid and its motion,
// particle mass, zombies until the next step, contiguous groups and joining, the caps, the group
// slots) and the behaviours checked with a tolerance (pressure spreads a column, fixtures stop
// particles and are pushed by them, walls stay, rigid groups keep their shape, solid groups do
// not mix).
#include "physics/PhysicsParticle_System.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Failure.h"
#include "physics/Physics_Units.h"

#include "core/Value_TestSupport.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace physics_particle_test {

// A world of its own (scale 1: pixels are metres) with static boxes placed directly in the library.
class PhysicsParticles : public ::testing::Test {
protected:
    // Takes out whatever check hook is installed and keeps it, so that the world is both built and
    // destroyed with none in place.
    void SetUp() override {
        saved_ = Physics_SetCheckHook(nullptr);
        world = std::make_unique<CPhysicsWorld>(1.0f, 60);
    }
    // The world goes first, while the hook is still out; only then does the saved hook return for
    // the tests that follow.
    void TearDown() override {
        world.reset();
        Physics_SetCheckHook(saved_);
    }
    CPhysicsParticleSystem& P() { return world->Particles(); }
    // A default body definition is static, so the box never moves and its density of 0 does not
    // matter. The position is the centre and the sizes are half extents. The b2World owns the
    // body, so the pointer dies with the world.
    b2Body* StaticBox(float x, float y, float halfWidth, float halfHeight) {
        b2BodyDef def;
        def.position.Set(x, y);
        b2Body* body = world->World()->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight);
        body->CreateFixture(&box, 0.0f);
        return body;
    }
    // A floor at y = 40 and walls at x = -40 and 40.
    void Container() {
        // Gravity is positive, so y grows downwards: a centre at 42 with half height 2 puts the
        // floor's upper face at 40. The walls work the same way, with inner faces at -42 + 2 and
        // 42 - 2.
        StaticBox(0, 42, 50, 2);
        StaticBox(-42, 0, 2, 50);
        StaticBox(42, 0, 2, 50);
    }
    // Runs the three calls in the order they need: begin records the settings, the box gives the
    // shape, and end makes the particles and returns the slot. Angle and spin are in degrees and
    // the box is centred on (x, y).
    int32_t Group(uint32_t particleFlags, uint32_t groupFlags, float x, float y, float halfWidth, float halfHeight,
                  float angle = 0, float vx = 0, float vy = 0, float spin = 0) {
        world->BeginParticleGroup(particleFlags, groupFlags, x, y, angle, vx, vy, spin, 0xFFFFFF, 1, 1, 0);
        world->SetParticleGroupBox(halfWidth, halfHeight);
        return world->EndParticleGroup();
    }
    // One Update at speed 60 advances the particles by a sixtieth of a second, so 60 frames are
    // one second.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world->Update(60, false);
    }
    // Compares every pair in the half-open range [from, to). With fewer than two particles it
    // returns the largest float, which would satisfy a lower bound without testing anything, so
    // callers need a populated range.
    float NearestPair(int32_t from, int32_t to) {
        float nearest = std::numeric_limits<float>::max();
        for (int32_t i = from; i < to; ++i)
            for (int32_t j = i + 1; j < to; ++j)
                nearest = std::min(nearest, (P().Position(i) - P().Position(j)).Length());
        return nearest;
    }

    std::unique_ptr<CPhysicsWorld> world;

private:
    PhysicsCheckHook saved_ = nullptr;
};

// The expected values follow the same float arithmetic as the step and are compared with
// ASSERT_EQ, without a tolerance. Velocity is advanced first and the new velocity moves the
// position. In the first frame v.y becomes -2 + 9.75 * 0.5 / 60 = -1.91875, so y goes from 4 to
// about 3.96802.
TEST_F(PhysicsParticles, ALoneParticleFallsExactly) {
    world->SetGravity(0.5f, 9.75f);
    // Particles feel the world's gravity times this factor, hence the extra 0.5 in both velocity
    // lines below.
    P().gravityScale = 0.5f;
    const int32_t index = world->CreateParticle(0, 3, 4, 1, -2, 0, 1, 0);
    b2Vec2 v(1, -2), x(3, 4);
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 30; ++frame) {
        world->Update(60, false);
        v.x = v.x + 0.5f * 0.5f * dt;
        v.y = v.y + 9.75f * 0.5f * dt;
        x.x = x.x + v.x * dt;
        x.y = x.y + v.y * dt;
        // An ASSERT stops at the first frame that differs; later frames build on it and would only
        // repeat the failure.
        ASSERT_EQ(P().Velocity(index), v) << frame;
        ASSERT_EQ(P().Position(index), x) << frame;
    }
}

TEST_F(PhysicsParticles, AGroupFillsItsShapeOnTheGridAndMovesWithItsVelocityAndSpin) {
    world->SetGravity(0, 0);
    // Radius 1: diameter 2, pitch 1.5. A 4 x 2 box: columns -1.5, 0, 1.5 of row 0.
    const int32_t slot = Group(0, 0, 10, 20, 2, 1, -90, 3, 0, 180);
    ASSERT_EQ(slot, 0);
    ASSERT_EQ(world->GetParticleGroupCount(slot), 3);
    // The group's angle is given in the opposite sense to the library's, so -90 degrees turns the
    // grid by +90. The spin below is converted to radians without a change of sign.
    const float turned = static_cast<float>(PHYSICS_PI / 2); // -(-90) degrees
    const b2Transform place(b2Vec2(10, 20), b2Rot(turned));
    const float spin = static_cast<float>(PHYSICS_PI);
    const float columns[3] = {-1.5f, 0.0f, 1.5f};
    for (int32_t i = 0; i < 3; ++i) {
        // The quarter turn stands the row on end: the columns land close to (10, 18.5), (10, 20)
        // and (10, 21.5).
        const b2Vec2 expected = b2Mul(place, b2Vec2(columns[i], 0));
        EXPECT_EQ(P().Position(i), expected) << i;
        // Each particle gets the group's velocity plus the spin's share at its offset from the
        // group's position. For the first, offset (0, -1.5) adds about (4.71, 0), giving (7.71,
        // 0); the last gets about (-1.71, 0).
        const b2Vec2 velocity = b2Vec2(3, 0) + b2Cross(spin, expected - b2Vec2(10, 20));
        EXPECT_EQ(P().Velocity(i), velocity) << i;
    }
    // Each particle weighs as much as a square with the pitch as its side, 1.5 * 1.5 = 2.25, so
    // the three come to 6.75.
    EXPECT_FLOAT_EQ(world->GetParticleGroupMass(slot), 3 * 1.5f * 1.5f);
    EXPECT_FLOAT_EQ(world->GetParticleGroupX(slot), 10.0f);
    // The angle reads back in the library's sense, so the -90 passed in returns as 90.
    EXPECT_FLOAT_EQ(world->GetParticleGroupAngle(slot), 90.0f);
}

TEST_F(PhysicsParticles, ACircleGroupIsCentredOnTheGroupsPosition) {
    world->BeginParticleGroup(0, 0, 50, 60, 0, 0, 0, 0, 0, 1, 1, 0);
    world->SetParticleGroupCircle(4);
    const int32_t slot = world->EndParticleGroup();
    // More than one particle is required, since a single one at the centre would meet the checks
    // below without showing that the grid is symmetric.
    ASSERT_GT(world->GetParticleGroupCount(slot), 1);
    EXPECT_NEAR(world->GetParticleGroupCentreX(slot), 50.0f, 1e-4f);
    EXPECT_NEAR(world->GetParticleGroupCentreY(slot), 60.0f, 1e-4f);
    // The bound applies to particle centres; a particle on the rim may stick out of the circle by
    // its radius.
    for (int32_t i = 0; i < P().Count(); ++i) EXPECT_LE((P().Position(i) - b2Vec2(50, 60)).Length(), 4.0f);
}

// Deleting only marks the particle, so indices held by callers stay valid until the step closes
// the gap.
TEST_F(PhysicsParticles, ADeletedParticleKeepsItsIndexUntilTheNextStep) {
    world->SetGravity(0, 0);
    // The categories 1 to 4 name the particles, which can then be told apart after their indices
    // have shifted.
    for (int i = 0; i < 4; ++i) world->CreateParticle(0, 10.0f * static_cast<float>(i), 0, 0, 0, 0, 1, i + 1);
    world->DeleteParticle(1);
    EXPECT_EQ(P().Count(), 4);
    EXPECT_EQ(P().Flags(1), PHYSICS_PARTICLE_ZOMBIE);
    // Writing the flags replaces the others but keeps the zombie mark, so a caller cannot bring
    // back a particle that is waiting for removal.
    world->SetParticleFlags(1, PHYSICS_PARTICLE_WALL);
    EXPECT_EQ(P().Flags(1), PHYSICS_PARTICLE_WALL | PHYSICS_PARTICLE_ZOMBIE) << "a deleted particle stays deleted";
    // The step removes the marked particle and keeps the order of the rest: category 3 moves from
    // index 2 to 1 and category 4 from 3 to 2.
    Frames(1);
    ASSERT_EQ(P().Count(), 3);
    EXPECT_EQ(P().Category(0), 1);
    EXPECT_EQ(P().Category(1), 3);
    EXPECT_EQ(P().Category(2), 4);
}

// A group is stored as a first index and a count, so its particles must be neighbours. Joining
// therefore moves the second group's particles to the end of the first, and everything in between
// shifts up.
TEST_F(PhysicsParticles, GroupsStayContiguousAndJoiningPutsTheSecondAfterTheFirst) {
    world->SetGravity(0, 0);
    const int32_t a = Group(0, 0, 0, 0, 2, 1);
    // This lone particle takes index 3, between a at 0 to 2 and b at 4 to 6, with c at 7 to 9. The
    // join then has something ungrouped and a whole group to move past.
    world->CreateParticle(0, 100, 100, 0, 0, 0, 1, 77);
    const int32_t b = Group(0, 0, 20, 0, 2, 1);
    const int32_t c = Group(0, 0, 40, 0, 2, 1);
    ASSERT_EQ(world->GetParticleGroupCount(a), 3);
    world->JoinParticleGroups(a, c);
    // The joined group's slot is empty at once, without waiting for a step.
    EXPECT_EQ(world->GroupAt(c), nullptr);
    const PhysicsParticleGroup* joined = world->GroupAt(a);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->first, 0);
    EXPECT_EQ(joined->count, 6);
    // The particles' own links to their group must follow the move as well, not just the group's
    // range.
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(P().GroupOf(i), joined) << i;
    // Index 3 now holds c's first column, 1.5 to the left of c's position at 40.
    EXPECT_FLOAT_EQ(P().Position(3).x, 40.0f - 1.5f) << "c's particles follow a's";
    EXPECT_EQ(P().Category(6), 77) << "the lone particle moved up behind them";
    // With six particles in a and the lone one at 6, b must have had its first index moved from 4
    // to 7.
    EXPECT_EQ(world->GroupAt(b)->first, 7);
    world->JoinParticleGroups(a, a);
    EXPECT_EQ(world->GroupAt(a)->count, 6) << "joining a group with itself does nothing";
}

TEST_F(PhysicsParticles, GroupSlotsGrowByHalvesAndFreeSlotsAreReused) {
    world->SetGravity(0, 0);
    // Each pair is the slot a new group should get and the capacity after it. The capacity grows
    // only when no slot is left, to one and a half times the number needed, rounded down: 1 gives
    // 1, 2 gives 3 and 4 gives 6.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 1}, {1, 3}, {2, 3}, {3, 6}};
    for (const auto& [slot, capacity] : expected) {
        EXPECT_EQ(Group(0, 0, 10.0f * static_cast<float>(slot), 0, 2, 1), slot);
        EXPECT_EQ(world->GroupSlotCapacity(), capacity);
    }
    world->DeleteParticleGroup(1);
    EXPECT_EQ(world->GroupAt(1), nullptr);
    // With a capacity of 6, slots 4 and 5 are unused too, yet the freed slot 1 is taken first.
    EXPECT_EQ(Group(0, 0, 50, 0, 2, 1), 1);
}

TEST_F(PhysicsParticles, AGroupEmptiedByARegionLeavesItsSlotAtTheNextStep) {
    world->SetGravity(0, 0);
    const int32_t slot = Group(0, 0, 0, 0, 2, 1);
    // The result is the number of particles marked. They stay in the arrays until the step, so the
    // emptied group still holds its slot on the next line.
    EXPECT_EQ(world->DeleteParticlesInCircle(0, 0, 5), 3);
    EXPECT_NE(world->GroupAt(slot), nullptr);
    Frames(1);
    EXPECT_EQ(world->GroupAt(slot), nullptr);
    // A deleted group's slot is taken again at once; the old group going later leaves it alone.
    const int32_t first = Group(0, 0, 0, 0, 2, 1);
    // Unlike emptying by a region, deleting the group by its slot frees that slot immediately,
    // although the old particles last until the step.
    world->DeleteParticleGroup(first);
    const int32_t second = Group(0, 0, 20, 0, 2, 1);
    EXPECT_EQ(second, first);
    // This step removes the first group's particles. Its late clean-up must not clear the slot,
    // which now belongs to the second group.
    Frames(1);
    ASSERT_NE(world->GroupAt(second), nullptr);
    EXPECT_EQ(world->GetParticleGroupCount(second), 3);
}

TEST_F(PhysicsParticles, RegionsOfFewerThanThreePointsDeleteNothingAndOnlyEightPointsAreUsed) {
    world->SetGravity(0, 0);
    // Five particles at x = 0 to 4 on the line y = 0, close enough to overlap at radius 1; the
    // regions below pick them by their centres.
    for (int i = 0; i < 5; ++i) world->CreateParticle(0, static_cast<float>(i), 0, 0, 0, 0, 1, 0);
    const float two[] = {0, -1, 10, -1};
    EXPECT_EQ(world->DeleteParticlesInPolygon(two, 2), 0);
    // Three points on one line enclose no area, so nothing is deleted even though the line runs
    // through the particles.
    const float line[] = {-1, 0, 2, 0, 5, 0};
    EXPECT_EQ(world->DeleteParticlesInPolygon(line, 3), 0);
    // Nine points: the ninth would take in particles 3 and 4, but only eight are used.
    const float nine[] = {-0.5f, -1,    2.5f, -1,    2.5f, 1,     -0.5f, 1,  -0.5f,
                          0.9f,  -0.5f, 0.8f, -0.5f, 0.7f, -0.5f, 0.6f,  10, 5};
    // The first eight points trace the rectangle from -0.5 to 2.5 by -1 to 1, with the last four
    // running down its left side. It holds the centres 0, 1 and 2; the ninth point (10, 5) would
    // stretch it to the right.
    EXPECT_EQ(world->DeleteParticlesInPolygon(nine, 9), 3);
    // The box reaches from 3.5 to 4.5, so it takes particle 4 and leaves the one at 3.
    EXPECT_EQ(world->DeleteParticlesInBox(4, 0, 0.5f, 0.5f), 1);
}

TEST_F(PhysicsParticles, ParticleCountsStopAtTheMaximumAndAtTheCap) {
    world->SetGravity(0, 0);
    // Creating returns the new index, or -1 when the maximum is reached; a refused particle uses
    // up no index, as the 2 returned further down shows.
    P().maxCount = 2;
    EXPECT_EQ(world->CreateParticle(0, 0, 0, 0, 0, 0, 1, 0), 0);
    EXPECT_EQ(world->CreateParticle(0, 0, 0, 0, 0, 0, 1, 0), 1);
    EXPECT_EQ(world->CreateParticle(0, 0, 0, 0, 0, 0, 1, 0), -1);
    P().maxCount = 0;
    EXPECT_EQ(world->CreateParticle(0, 0, 0, 0, 0, 0, 1, 0), 2) << "0 is no maximum";
    // A group too large for the cap fills up to it.
    P().radius = 0.5f;
    world->BeginParticleGroup(0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0);
    // With radius 0.5 the pitch is 0.75, so a box 1200 on a side offers about 1600 by 1600 grid
    // points, some 2.5 million.
    world->SetParticleGroupBox(600, 600);
    world->EndParticleGroup();
    // The cap holds for the whole system: the three particles made earlier count towards it, and
    // the group is cut short rather than refused.
    EXPECT_EQ(P().Count(), PHYSICS_PARTICLE_CAP);
    // Having no maximum lifts only the adjustable limit; the cap still refuses.
    EXPECT_EQ(world->CreateParticle(0, 0, 0, 0, 0, 0, 1, 0), -1);
}

TEST_F(PhysicsParticles, GroupBoxesTakeAZeroHalfExtentAsOnePixel) {
    // At 0.1 metres a pixel the lengths in pixels and metres differ, so the test can tell which
    // unit the substituted 1 is in.
    CPhysicsWorld scaled(0.1f, 60);
    scaled.SetParticleGroupBox(0, 5);
    // The shape can be inspected before any group is made from it. The pending group keeps
    // ownership, and the cast holds because a box has just been set.
    const auto* box = static_cast<const b2PolygonShape*>(scaled.PendingGroup().shape.get());
    ASSERT_NE(box, nullptr);
    // SetAsBox stores the corner (+half width, +half height) at index 2. The zero became one
    // pixel, 0.1 metres, and 5 pixels became 0.5 metres.
    EXPECT_FLOAT_EQ(box->m_vertices[2].x, 0.1f);
    EXPECT_FLOAT_EQ(box->m_vertices[2].y, 0.5f);
}

TEST_F(PhysicsParticles, ColoursAreBytesAndAlphaIsCutToWholeSteps) {
    // Red is the lowest byte of the colour number, so 255 is pure red. Alpha 0.5 gives 127.5,
    // which is cut to 127 rather than rounded up.
    const int32_t i = world->CreateParticle(0, 0, 0, 0, 0, 255, 0.5f, 0);
    const PhysicsParticleColour c = P().Colour(i);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 127);
    const int32_t bright = world->CreateParticle(0, 0, 0, 0, 0, 0x123456, 7.0f, 0);
    EXPECT_EQ(P().Colour(bright).a, 255) << "alpha beyond 1 stays at 255";
    // In 0x123456 the highest byte, 0x12, is blue.
    EXPECT_EQ(P().Colour(bright).b, 0x12);
}

TEST_F(PhysicsParticles, ParticleDataGoesIntoTheBufferAndThePositionComesBack) {
    world->SetGravity(0, 0);
    world->CreateParticle(0, 1, 2, 0, 0, 0x0000FF, 1, 5);
    world->CreateParticle(0, 3, 4, 0, 0, 0x00FF00, 0.5f, 6);
    const int id = Buffer_Create(64, eBuffer_Grow, 1);
    IBuffer* buffer = Buffer_Get(id);
    // Starting at offset 4 shows that writing begins at the buffer's position and not at its
    // start.
    buffer->Seek(0, 4);
    // This mask selects position and colour: two floats and a 32-bit colour, 12 bytes a particle,
    // packed without gaps. The first particle fills offsets 4 to 15 and the second 16 to 27.
    world->GetParticleData(buffer, 2 | 8);
    // The position returns to where it was before the call, so the data can be read straight away
    // without a seek.
    EXPECT_EQ(buffer->GetPosition(), 4);
    float x0, y0, x1, y1;
    uint32_t c0, c1;
    // The fields are copied out byte by byte, which needs no particular alignment of the buffer's
    // memory.
    std::memcpy(&x0, buffer->GetData() + 4, 4);
    std::memcpy(&y0, buffer->GetData() + 8, 4);
    std::memcpy(&c0, buffer->GetData() + 12, 4);
    std::memcpy(&x1, buffer->GetData() + 16, 4);
    std::memcpy(&y1, buffer->GetData() + 20, 4);
    std::memcpy(&c1, buffer->GetData() + 24, 4);
    EXPECT_EQ(x0, 1.0f);
    EXPECT_EQ(y0, 2.0f);
    // In the buffer alpha is the highest byte, followed by red, green and blue, so the red
    // 0x0000FF comes out as 0xFFFF0000. The second particle's half alpha comes out as 0x7F.
    EXPECT_EQ(c0, 0xFFFF0000u);
    EXPECT_EQ(x1, 3.0f);
    EXPECT_EQ(y1, 4.0f);
    EXPECT_EQ(c1, 0x7F00FF00u);
    // Outside the particles: nothing is written.
    buffer->Seek(0, 0);
    // A known pattern shows any write. Two particles exist, so index 2 is the first one past the
    // end.
    std::memset(buffer->GetData(), 0xAB, 8);
    world->GetParticleDataParticle(2, buffer, 1);
    EXPECT_EQ(buffer->GetData()[0], 0xAB);
    Buffer_FreeTable();
}

// ---- behaviours, with a tolerance ----------------------------------------------------------------------

TEST_F(PhysicsParticles, AColumnSpreads) {
    Container();
    // Centred at 24 with half height 15, the column reaches from 9 to 39 and starts just above the
    // floor's face at 40.
    const int32_t slot = Group(0, 0, 0, 24, 3, 15); // a column 6 wide and 30 high on the floor
    ASSERT_GT(world->GetParticleGroupCount(slot), 20);
    // Measures the box around all particle centres. The seeds lie far outside the container, so
    // the first particle replaces all four.
    auto extent = [&](float* width, float* height) {
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (int32_t i = 0; i < P().Count(); ++i) {
            left = std::min(left, P().Position(i).x);
            right = std::max(right, P().Position(i).x);
            top = std::min(top, P().Position(i).y);
            bottom = std::max(bottom, P().Position(i).y);
        }
        *width = right - left;
        *height = bottom - top;
    };
    float width0, height0, width, height;
    extent(&width0, &height0);
    Frames(600);
    extent(&width, &height);
    EXPECT_GT(width, 4.0f * width0);
    EXPECT_LT(height, 0.5f * height0);
    for (int32_t i = 0; i < P().Count(); ++i) {
        // The spread must come from flowing along the floor, so no centre may have passed through
        // the floor or a wall.
        EXPECT_LT(P().Position(i).y, 40.0f);
        EXPECT_GT(P().Position(i).x, -40.0f);
        EXPECT_LT(P().Position(i).x, 40.0f);
    }
}

// Water standing in a narrow tank: the lowest particles carry the rest, yet no pair of them comes
// nearer than half a diameter.
TEST_F(PhysicsParticles, NoPairRestsNearerThanHalfADiameter) {
    // The floor's face is at 40 and the walls' inner faces are at -6 and 6, a tank 12 wide for a
    // block of water 10 wide and 30 high.
    StaticBox(0, 42, 20, 2);
    StaticBox(-8, 20, 2, 20);
    StaticBox(8, 20, 2, 20);
    Group(0, 0, 0, 20, 5, 15);
    // Fifteen seconds let the water settle, so the nearest pair is measured at rest and not during
    // the first impact.
    Frames(900);
    float speeds = 0.0f;
    for (int32_t i = 0; i < P().Count(); ++i) speeds += P().Velocity(i).Length();
    // Settled: what is left is a stir of a centimetre a step.
    EXPECT_LT(speeds / static_cast<float>(P().Count()), 1.0f);
    // Half the diameter of 2 is 1, and a tenth is allowed for the solver, so no pair may be nearer
    // than 0.9.
    EXPECT_GE(NearestPair(0, P().Count()), 0.5f * P().Diameter() * 0.9f);
}

TEST_F(PhysicsParticles, NothingCrossesAStaticFixtureAtADiameterAStep) {
    world->SetGravity(0, 0);
    StaticBox(0, 0, 20, 0.05f); // a thin plank along y = 0
    // One diameter a step is 2 units, 120 a second. Unhindered, a particle starting at y = -3
    // would be at -1 after one step and at 1 after two, clear over a plank only 0.1 thick.
    const float speed = P().Diameter() * 60.0f;
    for (int i = 0; i < 20; ++i) {
        // The category records the side a particle started on, which the check below needs once
        // they have bounced about.
        world->CreateParticle(0, -10.0f + static_cast<float>(i), -3.0f, 0, speed, 0, 1, 1);
        world->CreateParticle(0, -10.0f + static_cast<float>(i), 3.0f, 0, -speed, 0, 1, 2);
    }
    Frames(30);
    for (int32_t i = 0; i < P().Count(); ++i) {
        if (P().Category(i) == 1) {
            EXPECT_LT(P().Position(i).y, 0.0f) << i;
        }
        if (P().Category(i) == 2) {
            EXPECT_GT(P().Position(i).y, 0.0f) << i;
        }
    }
}

TEST_F(PhysicsParticles, DynamicBodiesArePushed) {
    world->SetGravity(0, 0);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // The box covers x from 8 to 12 and starts at rest without gravity, so only the particles
    // arriving from the left can set it moving.
    def.position.Set(10, 0);
    b2Body* body = world->World()->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(2, 2);
    body->CreateFixture(&box, 1.0f);
    Group(0, 0, 0, 0, 1.5f, 1.5f, 0, 20, 0);
    Frames(60);
    EXPECT_GT(body->GetLinearVelocity().x, 0.5f);
}

TEST_F(PhysicsParticles, WallParticlesStayWhereTheyAre) {
    Container();
    // A row of wall particles across nearly the whole container, well above the floor. It is made
    // first, so its indices run from 0 to walls - 1 and the water follows.
    const int32_t wall = Group(PHYSICS_PARTICLE_WALL, 0, 0, 30, 39, 1);
    const int32_t walls = world->GetParticleGroupCount(wall);
    std::vector<b2Vec2> before;
    for (int32_t i = 0; i < walls; ++i) before.push_back(P().Position(i));
    Group(0, 0, 0, 10, 4, 4);
    Frames(240);
    // Compared exactly: a wall particle must not be moved even slightly by the water pressing on
    // it.
    for (int32_t i = 0; i < walls; ++i) EXPECT_EQ(P().Position(i), before[static_cast<size_t>(i)]) << i;
    // The water came to rest on the wall particles, not through them.
    for (int32_t i = walls; i < P().Count(); ++i) EXPECT_LT(P().Position(i).y, 30.0f) << i;
}

TEST_F(PhysicsParticles, RigidGroupsKeepTheirShapeAndReportTheirPlace) {
    Container();
    // The shelf's upper face is at 19.5. The group starts turned and spinning above it, so it
    // lands on a corner or an edge and has to tumble as one piece.
    StaticBox(0, 20, 10, 0.5f);
    const int32_t slot = Group(0, PHYSICS_GROUP_RIGID, -5, 0, 3, 2, 30, 0, 0, 45);
    const PhysicsParticleGroup* group = world->GroupAt(slot);
    ASSERT_NE(group, nullptr);
    // The distance of every pair is kept in loop order. The check after the run walks the pairs in
    // the same order, with k counting them, so both loops must stay alike.
    std::vector<float> distances;
    for (int32_t i = 0; i < group->count; ++i)
        for (int32_t j = i + 1; j < group->count; ++j)
            distances.push_back((P().Position(i) - P().Position(j)).Length());
    Frames(300);
    size_t k = 0;
    for (int32_t i = 0; i < group->count; ++i)
        for (int32_t j = i + 1; j < group->count; ++j, ++k)
            EXPECT_NEAR((P().Position(i) - P().Position(j)).Length(), distances[k], distances[k] * 0.01f);
    // It came to rest on the shelf, and its place carries its local grid onto its particles.
    const b2Transform place(b2Vec2(world->GetParticleGroupX(slot), world->GetParticleGroupY(slot)),
                            b2Rot(static_cast<float>(world->GetParticleGroupAngle(slot) * PHYSICS_PI / 180.0)));
    for (int32_t i = 0; i < group->count; ++i) {
        // The local grid is indexed from the group's first particle. That equals the particle
        // index here only because this is the sole group and starts at 0.
        const b2Vec2 expected = b2Mul(place, group->local[static_cast<size_t>(i)]);
        EXPECT_NEAR(P().Position(i).x, expected.x, 1e-2f);
        EXPECT_NEAR(P().Position(i).y, expected.y, 1e-2f);
        EXPECT_LT(P().Position(i).y, 20.0f);
    }
}

// A block dropped onto another: with both solid, no particle of one comes nearer than the pitch
// (less a tenth) to the other's; without, they mix down to half a diameter.
TEST_F(PhysicsParticles, SolidGroupsDoNotMix) {
    for (const uint32_t flags : {PHYSICS_GROUP_SOLID, 0u}) {
        // Each pass needs an empty world; the assignment destroys the previous one together with
        // its bodies and groups.
        world = std::make_unique<CPhysicsWorld>(1.0f, 60);
        Container();
        const int32_t lower = Group(0, flags, 0, 32, 8, 6);
        // The upper block covers y from 4 to 16 and falls at 20 onto the lower one, which begins
        // at 26.
        const int32_t upper = Group(0, flags, 0, 10, 6, 6, 0, 0, 20);
        // The smallest distance over the whole run is kept, as the blocks may press closest for
        // only a few frames around the impact.
        float nearest = std::numeric_limits<float>::max();
        for (int frame = 0; frame < 300; ++frame) {
            Frames(1);
            // The groups are looked up again every frame, so the loops use their current ranges.
            const PhysicsParticleGroup* a = world->GroupAt(lower);
            const PhysicsParticleGroup* b = world->GroupAt(upper);
            for (int32_t i = a->first; i < a->first + a->count; ++i)
                for (int32_t j = b->first; j < b->first + b->count; ++j)
                    nearest = std::min(nearest, (P().Position(i) - P().Position(j)).Length());
        }
        if (flags != 0) {
            EXPECT_GE(nearest, 0.9f * P().Pitch());
        } else {
            // The counter-check: without the flag the same drop must bring particles nearer than
            // 0.9 * 1.5 = 1.35, otherwise the bound above would prove nothing about the flag.
            EXPECT_LT(nearest, 0.9f * P().Pitch());
        }
    }
}

} // namespace physics_particle_test
