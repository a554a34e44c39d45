// Making particle groups: the grid points a shape holds, in row order, the same as a scan of the
// shape's whole box finds them; shapes larger than the cap fill up to it; spring pairs found
// through the neighbour grid are the pairs of a search over every pair; and the work of filling
// and pairing stays bounded for shapes made to defeat it.
#include "physics/PhysicsParticle_System.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace physics_particle_group_test {

// Every grid point of the shape's box that the shape holds, row by row from the bottom and left
// to right, looking at the whole box; at most `limit` of them.
std::vector<b2Vec2> ScanWholeBox(const b2Shape& shape, float pitch, size_t limit) {
    std::vector<b2Vec2> points;
    const b2Transform identity(b2Vec2(0.0f, 0.0f), b2Rot(0.0f));
    b2AABB box;
    shape.ComputeAABB(&box, identity, 0);
    const float startX = std::floor(box.lowerBound.x / pitch) * pitch;
    const float startY = std::floor(box.lowerBound.y / pitch) * pitch;
    for (int64_t row = 0; startY + static_cast<float>(row) * pitch <= box.upperBound.y; ++row) {
        const float y = startY + static_cast<float>(row) * pitch;
        for (int64_t column = 0; startX + static_cast<float>(column) * pitch <= box.upperBound.x; ++column) {
            const b2Vec2 p(startX + static_cast<float>(column) * pitch, y);
            if (!shape.TestPoint(identity, p)) continue;
            points.push_back(p);
            if (points.size() == limit) return points;
        }
    }
    return points;
}

// Every pair (i < j) of the points nearer than 1.5 pitches, by i then j, with its length.
std::vector<CPhysicsParticleSystem::SpringPair> EveryNearPair(const std::vector<b2Vec2>& points, float pitch,
                                                              int32_t first) {
    std::vector<CPhysicsParticleSystem::SpringPair> pairs;
    for (size_t i = 0; i < points.size(); ++i) {
        for (size_t j = i + 1; j < points.size(); ++j) {
            const float length = (points[j] - points[i]).Length();
            if (length < 1.5f * pitch)
                pairs.push_back({first + static_cast<int32_t>(i), first + static_cast<int32_t>(j), length});
        }
    }
    return pairs;
}

bool SamePairs(const std::vector<CPhysicsParticleSystem::SpringPair>& a,
               const std::vector<CPhysicsParticleSystem::SpringPair>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].a != b[k].a || a[k].b != b[k].b || a[k].rest != b[k].rest) return false;
    return true;
}

// A shape for a group: a circle of `radius`, a box of half extents `points[0]`, or a polygon.
struct GroupShape {
    const char* name;
    float particleRadius;
    enum { kCircle, kBox, kPolygon } kind;
    float radius;
    std::vector<b2Vec2> points;
};

// A world of its own at scale 1 (pixels are metres), without gravity.
class PhysicsParticleGroups : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Physics_SetCheckHook(nullptr);
        world = std::make_unique<CPhysicsWorld>(1.0f, 60);
        world->SetGravity(0, 0);
    }
    void TearDown() override {
        world.reset();
        Physics_SetCheckHook(saved_);
    }
    CPhysicsParticleSystem& P() { return world->Particles(); }
    // The group's slot; its shape is the world's pending shape afterwards.
    int32_t Make(const GroupShape& shape, uint32_t particleFlags = 0) {
        P().radius = shape.particleRadius;
        world->BeginParticleGroup(particleFlags, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
        switch (shape.kind) {
        case GroupShape::kCircle:
            world->SetParticleGroupCircle(shape.radius);
            break;
        case GroupShape::kBox:
            world->SetParticleGroupBox(shape.points[0].x, shape.points[0].y);
            break;
        case GroupShape::kPolygon:
            world->SetParticleGroupPolygon();
            for (const b2Vec2& p : shape.points) world->AddParticleGroupPoint(p.x, p.y);
            break;
        }
        return world->EndParticleGroup();
    }
    const b2Shape& Shape() const { return *world->PendingGroup().shape; }
    const PhysicsParticleGroup& GroupOf(int32_t slot) const { return *world->GroupAt(slot); }

    std::unique_ptr<CPhysicsWorld> world;

private:
    PhysicsCheckHook saved_ = nullptr;
};

TEST_F(PhysicsParticleGroups, AGroupHoldsTheGridPointsOfItsShapeInRowOrderWithTheSpringsOfEveryNearPair) {
    const GroupShape shapes[] = {
        {"circle", 1.0f, GroupShape::kCircle, 4.0f, {}},
        {"fine circle", 0.1f, GroupShape::kCircle, 3.3f, {}},
        {"box", 0.3f, GroupShape::kBox, 0, {{7.3f, 2.2f}}},
        {"one column", 0.5f, GroupShape::kBox, 0, {{0.1f, 40.0f}}},
        {"triangle", 0.25f, GroupShape::kPolygon, 0, {{0, 0}, {10, 1}, {3, 7}}},
        {"octagon",
         0.2f,
         GroupShape::kPolygon,
         0,
         {{5, 0}, {3.5f, 3.5f}, {0, 5}, {-3.5f, 3.5f}, {-5, 0}, {-3.5f, -3.5f}, {0, -5}, {3.5f, -3.5f}}},
        {"diagonal strip", 0.5f, GroupShape::kPolygon, 0, {{0, 0}, {30, 29.6f}, {30.3f, 30}, {0.3f, 0.4f}}},
        {"nearly level strip", 0.5f, GroupShape::kPolygon, 0, {{-50, 0}, {50, 0.3f}, {50, 1.3f}, {-50, 1}}},
        {"far from the origin",
         0.05f,
         GroupShape::kPolygon,
         0,
         {{5000, -3000}, {5002, -3000}, {5002, -2998.5f}, {5000.5f, -2998}}},
    };
    for (const GroupShape& shape : shapes) {
        world = std::make_unique<CPhysicsWorld>(1.0f, 60);
        // A group before it, so that the pairs are numbered from the group's first particle.
        world->CreateParticle(0, 0, 0, 0, 0, 0, 1, 0);
        const int32_t slot = Make(shape, PHYSICS_PARTICLE_SPRING);
        ASSERT_GE(slot, 0) << shape.name;
        const PhysicsParticleGroup& group = GroupOf(slot);
        const std::vector<b2Vec2> expected = ScanWholeBox(Shape(), P().Pitch(), SIZE_MAX);
        ASSERT_GT(expected.size(), 1u) << shape.name;
        ASSERT_EQ(group.first, 1) << shape.name;
        ASSERT_EQ(group.local.size(), expected.size()) << shape.name;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), group.local.begin())) << shape.name;
        EXPECT_TRUE(SamePairs(P().Springs(), EveryNearPair(expected, P().Pitch(), group.first))) << shape.name;
    }
}

// The filling stops at the system's maximum or at the cap, having made the first grid points of
// the shape in row order, however large the shape.
TEST_F(PhysicsParticleGroups, AShapeLargerThanTheCapFillsUpToIt) {
    const GroupShape shapes[] = {
        {"box", 0.5f, GroupShape::kBox, 0, {{1e4f, 1e4f}}},
        {"circle", 0.5f, GroupShape::kCircle, 1e4f, {}},
        {"triangle", 0.5f, GroupShape::kPolygon, 0, {{-9e4f, -9e4f}, {9e4f, -8e4f}, {0, 9e4f}}},
    };
    for (const GroupShape& shape : shapes) {
        world = std::make_unique<CPhysicsWorld>(1.0f, 60);
        P().maxCount = 300;
        const int32_t slot = Make(shape);
        ASSERT_GE(slot, 0) << shape.name;
        EXPECT_EQ(P().Count(), 300) << shape.name;
        const std::vector<b2Vec2> expected = ScanWholeBox(Shape(), P().Pitch(), 300);
        ASSERT_EQ(GroupOf(slot).local.size(), expected.size()) << shape.name;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), GroupOf(slot).local.begin())) << shape.name;
    }
    // Without a maximum, the cap.
    world = std::make_unique<CPhysicsWorld>(1.0f, 60);
    const int32_t slot = Make(shapes[0]);
    EXPECT_EQ(P().Count(), PHYSICS_PARTICLE_CAP);
    const std::vector<b2Vec2> expected = ScanWholeBox(Shape(), P().Pitch(), PHYSICS_PARTICLE_CAP);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), GroupOf(slot).local.begin()));
}

// 10^5 spring particles: the pairs of a full grid (each point with its right, upper and two
// diagonal neighbours), found by measuring a few pairs per particle rather than every pair.
TEST_F(PhysicsParticleGroups, ASpringGroupOfManyParticlesPairsOnlyGridNeighbours) {
    const int32_t slot = Make({"big box", 0.5f, GroupShape::kBox, 0, {{118.2f, 118.2f}}}, PHYSICS_PARTICLE_SPRING);
    const PhysicsParticleGroup& group = GroupOf(slot);
    std::set<float> xs, ys;
    for (const b2Vec2& p : group.local) {
        xs.insert(p.x);
        ys.insert(p.y);
    }
    const int64_t columns = static_cast<int64_t>(xs.size()), rows = static_cast<int64_t>(ys.size());
    ASSERT_EQ(int64_t{group.count}, columns * rows) << "a full grid";
    ASSERT_GE(group.count, 90000);
    const auto& springs = P().Springs();
    EXPECT_EQ(static_cast<int64_t>(springs.size()),
              rows * (columns - 1) + columns * (rows - 1) + 2 * (rows - 1) * (columns - 1));
    const float reach = 1.5f * P().Pitch();
    for (size_t k = 0; k < springs.size(); ++k) {
        const auto& s = springs[k];
        ASSERT_LT(s.a, s.b);
        if (k > 0) {
            ASSERT_TRUE(std::make_pair(springs[k - 1].a, springs[k - 1].b) < std::make_pair(s.a, s.b)) << k;
        }
        ASSERT_EQ(s.rest, (group.local[static_cast<size_t>(s.b)] - group.local[static_cast<size_t>(s.a)]).Length());
        ASSERT_LT(s.rest, reach);
    }
    // Each particle measures the later ones of the nine cells around it: a few dozen at most.
    EXPECT_LE(P().LastGroupWork().springVisits, int64_t{81} * group.count);
}

// Far from the shape's origin single precision holds fewer values than the grid has points:
// each point it can tell apart is made once, and the pair search stays small.
TEST_F(PhysicsParticleGroups, GridPointsSinglePrecisionCannotTellApartAreMadeOnce) {
    const GroupShape far{"far",
                         0.005f,
                         GroupShape::kPolygon,
                         0,
                         {{2e6f, 2e6f}, {2e6f + 0.5f, 2e6f}, {2e6f + 0.5f, 2e6f + 0.5f}, {2e6f, 2e6f + 0.5f}}};
    const int32_t slot = Make(far, PHYSICS_PARTICLE_SPRING);
    const PhysicsParticleGroup& group = GroupOf(slot);
    ASSERT_GT(group.count, 0);
    std::set<std::pair<float, float>> seen;
    for (const b2Vec2& p : group.local) seen.insert({p.x, p.y});
    EXPECT_EQ(seen.size(), static_cast<size_t>(group.count));
    EXPECT_LE(P().LastGroupWork().springVisits, int64_t{81} * group.count);
    EXPECT_LE(P().Springs().size(), static_cast<size_t>(4 * group.count));
}

// A shape that passes between the grid's points over many rows holds none: the filling gives up
// after the rows and points it may look at in vain.
TEST_F(PhysicsParticleGroups, AShapeBetweenTheGridPointsGivesUpAfterItsLimit) {
    // A strip 0.02 wide along y = x + 0.75: grid points (multiples of the pitch 1.5) are at least
    // 0.53 from its middle.
    const GroupShape strip{
        "strip",
        1.0f,
        GroupShape::kPolygon,
        0,
        {{-1e5f, -1e5f + 0.74f}, {1e5f, 1e5f + 0.74f}, {1e5f, 1e5f + 0.76f}, {-1e5f, -1e5f + 0.76f}}};
    P().fillMissLimit = 20000;
    const int32_t slot = Make(strip);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(P().Count(), 0);
    EXPECT_LE(P().LastGroupWork().fillSteps, P().fillMissLimit + 1);
    EXPECT_GT(P().LastGroupWork().fillSteps, P().fillMissLimit / 2) << "it looked until the limit";
}

} // namespace physics_particle_group_test
