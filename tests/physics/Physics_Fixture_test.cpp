// Fixture definitions: their table and ids, shapes and points, the convexity rule, and what
// binding them makes (shapes the library would refuse are refused first).
#include "Physics_TestWorld.h"

namespace physics_fixture_test {

using namespace physics_test;

using PhysicsFixtureBinding = PhysicsWorldTest;

// Freed ids are not handed out again: after the first fixture is deleted, the next one gets id +
// 1. A new fixture starts with friction 0.2, density 0, awake, and no shape.
TEST(PhysicsFixtureTable, IdsCountUpAndAreNeverReused) {
    CPhysicsFixture* first = PhysicsFixture_Create();
    const int32_t id = first->Id();
    EXPECT_GE(id, 1);
    EXPECT_EQ(PhysicsFixture_Find(id), first);
    EXPECT_TRUE(PhysicsFixture_Delete(id));
    // The second delete of the same id returns false because the record is already gone.
    EXPECT_FALSE(PhysicsFixture_Delete(id));
    EXPECT_EQ(PhysicsFixture_Find(id), nullptr);
    CPhysicsFixture* second = PhysicsFixture_Create();
    EXPECT_EQ(second->Id(), id + 1);
    EXPECT_FLOAT_EQ(second->def.friction, 0.2f);
    EXPECT_EQ(second->def.density, 0.0f);
    EXPECT_TRUE(second->awake);
    EXPECT_EQ(second->Kind(), PHYSICS_SHAPE_NONE);
    PhysicsFixture_Delete(second->Id());
}

// In y-down screen coordinates the first square turns clockwise. At (1,0) its edges (1,0) then
// (0,1) give a cross value of 1·1−0·0 = 1. The reversed square turns the other way: at its third
// point (1,1) the edges (0,1) then (1,0) give 0·0−1·1 = −1, which is where refusal is expected. In
// the fifth case the point (1, 0.5) dents inward.
TEST(PhysicsFixtureTable, PointsMustBeConvexAndClockwiseOnTheScreen) {
    ErrorCapture errors;
    const struct {
        std::vector<b2Vec2> points;
        int refusedAt; // -1: every point accepted
    } cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, -1},
        {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 2},
        {{{0, 0}, {1, 0}, {2, 0}}, -1}, // collinear: every cross value is 0
        {{{0, 0}, {2, 0}, {2, 2}, {1, 0.5f}, {0, 2}}, 3},
    };
    // Every point of a case is offered even after a refusal, but only the index of the first
    // refused point is compared.
    for (const auto& c : cases) {
        errors.Clear();
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        fixture->SetPolygonShape();
        int refused = -1;
        for (size_t i = 0; i < c.points.size(); ++i) {
            bool concave = false;
            // Each refused point must also set the concave flag, so the refusal is for shape and
            // not for room.
            if (!fixture->AddPoint(c.points[i].x, c.points[i].y, &concave) && refused < 0) {
                refused = static_cast<int>(i);
                EXPECT_TRUE(concave);
            }
        }
        EXPECT_EQ(refused, c.refusedAt);
        if (c.refusedAt >= 0) {
            // Only the first message captured since Clear is compared.
            EXPECT_EQ(errors.Messages().front(), "ERROR: The polygon shape for fixture " +
                                                     std::to_string(fixture->Id()) +
                                                     " is concave or ordered anti-clockwise");
        } else {
            EXPECT_TRUE(errors.Messages().empty());
        }
        PhysicsFixture_Delete(fixture->Id());
    }
}

// The angles run 0, π/4, …, 7π/4, giving eight points on the unit circle. A ninth point is refused
// for room, not for shape.
TEST(PhysicsFixtureTable, APolygonHoldsEightPointsAndAChainGrowsByHalves) {
    CPhysicsFixture* polygon = PhysicsFixture_Create();
    polygon->SetPolygonShape();
    // Eight points clockwise on the screen around a circle.
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * b2_pi / 4.0f;
        EXPECT_TRUE(polygon->AddPoint(std::cos(a), std::sin(a)));
    }
    // The flag starts true so the test can see AddPoint write false on a refusal that is not about
    // convexity.
    bool concave = true;
    EXPECT_FALSE(polygon->AddPoint(0, 0, &concave));
    EXPECT_FALSE(concave);
    EXPECT_EQ(polygon->PointCount(), 8);

    CPhysicsFixture* chain = PhysicsFixture_Create();
    chain->SetChainShape(false);
    std::vector<int32_t> capacities;
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(chain->AddPoint(static_cast<float>(i), 0));
        // A capacity is recorded only when it changes. The steps 8 → 12 → 18 → 27 each grow by
        // half (8·1.5 = 12, 12·1.5 = 18, 18·1.5 = 27). Twenty points need the step to 27, and the
        // collinear points along y = 0 are all accepted for a chain.
        if (capacities.empty() || capacities.back() != chain->PointCapacity())
            capacities.push_back(chain->PointCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{8, 12, 18, 27}));

    CPhysicsFixture* circle = PhysicsFixture_Create();
    circle->SetCircleShape(1);
    EXPECT_FALSE(circle->AddPoint(0, 0)) << "a circle keeps no points";
    EXPECT_EQ(circle->PointCount(), 0);
    for (CPhysicsFixture* f : {polygon, chain, circle}) PhysicsFixture_Delete(f->Id());
}

// Switching shape clears the points, so the three polygon points are not carried into the circle.
TEST_F(PhysicsFixtureBinding, ANewShapeDropsThePointsOfTheOldOne) {
    CInstance* plain = Make(kPlain, 100, 100);
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetPolygonShape();
    fixture->AddPoint(0, 0);
    fixture->AddPoint(1, 0);
    fixture->AddPoint(1, 1);
    fixture->SetCircleShape(0.5f);
    EXPECT_EQ(fixture->PointCount(), 0);
    // Binding returns the body's fixture number, 0 for the first fixture, and the resulting
    // fixture is a circle.
    EXPECT_EQ(World()->CreateBody(fixture, plain, 0, 0), 0);
    EXPECT_EQ(BodyOf(plain)->body->GetFixtureList()->GetType(), b2Shape::e_circle);
    PhysicsFixture_Delete(fixture->Id());
}

// The fixture keeps its points after binding, so the same closed chain can be bound to a second
// instance.
TEST_F(PhysicsFixtureBinding, AClosedChainBindsAsALoopAndCanBeBoundAgain) {
    CInstance* first = Make(kPlain, 100, 100);
    CInstance* second = Make(kPlain, 200, 100);
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetChainShape(true);
    for (const b2Vec2& p : {b2Vec2(0, 0), b2Vec2(2, 0), b2Vec2(2, 2), b2Vec2(0, 2)}) fixture->AddPoint(p.x, p.y);
    EXPECT_EQ(World()->CreateBody(fixture, first, 0, 0), 0);
    EXPECT_EQ(World()->CreateBody(fixture, second, 0, 0), 0) << "the chain is made anew for every binding";
    const auto* chain = static_cast<const b2ChainShape*>(BodyOf(second)->Fixture(0)->GetShape());
    // Four points given as a loop become five chain vertices, with the first vertex repeated at
    // the end.
    ASSERT_EQ(chain->m_count, 5);
    EXPECT_EQ(chain->m_vertices[4], chain->m_vertices[0]);
    PhysicsFixture_Delete(fixture->Id());
}

// A horizontal chain at y = 200 pixels lies between two circles. The one above moves toward it
// with +y and the one below with −y, and gravity is zero, so only those velocities move them. The
// chain's 200 pixels compare as 20 in body positions.
TEST_F(PhysicsFixtureBinding, AChainStopsBodiesOnBothSides) {
    CInstance* ground = Make(kPlain, 0, 0);
    const double id = Number("physics_fixture_create");
    Call("physics_fixture_set_chain_shape", {N(id), N(0)});
    Call("physics_fixture_add_point", {N(id), N(0), N(200)});
    Call("physics_fixture_add_point", {N(id), N(400), N(200)});
    Call("physics_fixture_set_collision_group", {N(id), N(1)});
    ASSERT_EQ(Number("physics_fixture_bind", {N(id), N(ground->id)}, ground), 0);
    World()->SetGravity(0, 0);
    CInstance* above = Make(kLoner, 100, 120);
    CInstance* below = Make(kLoner, 200, 260);
    for (CInstance* loner : {above, below}) {
        const double box = Number("physics_fixture_create");
        Call("physics_fixture_set_collision_group", {N(box), N(1)});
        Call("physics_fixture_set_circle_shape", {N(box), N(4)});
        Call("physics_fixture_set_density", {N(box), N(1)});
        Number("physics_fixture_bind", {N(box), N(loner->id)}, loner);
    }
    BodyOf(above)->SetLinearVelocity(0, 5);
    BodyOf(below)->SetLinearVelocity(0, -5);
    Steps(120);
    // Neither circle crosses the chain, whichever side it comes from.
    EXPECT_LT(BodyOf(above)->body->GetPosition().y, 20.0f);
    EXPECT_GT(BodyOf(below)->body->GetPosition().y, 20.0f);
    PhysicsFixture_Delete(static_cast<int32_t>(id));
}

// A refused binding returns −1 and leaves the instance without a body. Some cases add exactly one
// fatal report naming the object and set the fatal latch. The collinear polygon, the single chain
// point and the zero-length edge are refused with no report at all.
TEST_F(PhysicsFixtureBinding, ShapesThatCannotBeMadeAreRefused) {
    CInstance* plain = Make(kPlain, 100, 100);
    const struct {
        const char* what;
        std::function<void(CPhysicsFixture&)> shape;
        const char* fatal;
    } cases[] = {
        {"no shape", [](CPhysicsFixture&) {}, "No fixture shape data present for obj_plain"},
        {"two polygon points",
         [](CPhysicsFixture& f) {
             f.SetPolygonShape();
             f.AddPoint(0, 0);
             f.AddPoint(1, 0);
         },
         "Too few vertices in polygon shape fixture for obj_plain"},
        {"collinear polygon",
         [](CPhysicsFixture& f) {
             f.SetPolygonShape();
             f.AddPoint(0, 0);
             f.AddPoint(1, 0);
             f.AddPoint(2, 0);
         },
         nullptr},
        {"one chain point",
         [](CPhysicsFixture& f) {
             f.SetChainShape(false);
             f.AddPoint(0, 0);
         },
         nullptr},
        {"a point for an edge", [](CPhysicsFixture& f) { f.SetEdgeShape(1, 1, 1, 1); }, nullptr},
    };
    for (const auto& c : cases) {
        // Reports are cleared for each case so that the single-report check sees only this case.
        ClearReports();
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        c.shape(*fixture);
        EXPECT_EQ(World()->CreateBody(fixture, plain, 0, 0), -1) << c.what;
        EXPECT_EQ(BodyOf(plain), nullptr) << c.what;
        if (c.fatal != nullptr) {
            ASSERT_EQ(Reports().size(), 1u) << c.what;
            EXPECT_NE(Reports()[0].find(c.fatal), std::string::npos) << c.what;
            EXPECT_TRUE(g_ErrorState.fatalLatch) << c.what;
        } else {
            EXPECT_TRUE(Reports().empty()) << c.what;
        }
        PhysicsFixture_Delete(fixture->Id());
    }
    // No report from the last case is left behind.
    ClearReports();
}

// The first box, bound with last argument 0, makes a static body. The second box, bound with 5,
// joins that same body and returns fixture number 1 without changing the body's type.
TEST_F(PhysicsFixtureBinding, ASecondFixtureJoinsTheBodyWithTheNextNumber) {
    CInstance* plain = Make(kPlain, 100, 100);
    EXPECT_EQ(BindBox(plain, 4, 4, 0), 0);
    const b2Body* body = BodyOf(plain)->body;
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_EQ(BindBox(plain, 2, 2, 5), 1);
    EXPECT_EQ(BodyOf(plain)->body, body);
    EXPECT_EQ(body->GetType(), b2_staticBody) << "the body keeps its kind";
    EXPECT_TRUE(BodyOf(plain)->RemoveFixture(0));
    // Removing a fixture number that is already gone returns false.
    EXPECT_FALSE(BodyOf(plain)->RemoveFixture(0));
    EXPECT_EQ(BindBox(plain, 2, 2, 5), 2) << "numbers are never reused";
}

} // namespace physics_fixture_test
