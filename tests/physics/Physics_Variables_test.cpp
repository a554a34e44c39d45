// The phy_ instance variables: their guards, units and conversions, and the writes they refuse.
#include "Physics_TestWorld.h"

#include "physics/Physics_Units.h"

#include <cmath>
#include <limits>

namespace physics_variables_test {

using namespace physics_test;
using P = PhysicsVariable;

class PhysicsVariables : public PhysicsWorldTest {
protected:
    void SetUp() override {
        // The base must come first, because it starts the run that creates the world and the room
        // used below. Gravity is then switched off so that bodies move only as a test tells them
        // to.
        PhysicsWorldTest::SetUp();
        World()->SetGravity(0, 0);
        // The loner has a body but no collision events, and the plain object has no body at all.
        box = Make(kLoner, 100, 100);
        plain = Make(kPlain, 100, 100);
    }
    // The value a getter produces, or NaN when it produces none.
    static double Get(CInstance* instance, P which, int32_t index = ARRAY_INDEX_NONE) {
        // The start value is one no test expects, so a getter that reports success without writing
        // its result shows up.
        RValue out = make_real(-777);
        const bool produced = Physics_GetVariable(instance, which, index, out);
        return produced ? out.real : std::nan("");
    }
    static bool Set(CInstance* instance, P which, double value) {
        return Physics_SetVariable(instance, which, make_real(value));
    }
    // Goes through the instance each time and gives the library's body, so tests can set up and
    // check in metres, past the variables' conversions.
    b2Body* Body() { return BodyOf(box)->body; }

    CInstance* box = nullptr;
    CInstance* plain = nullptr;
};

TEST_F(PhysicsVariables, WithoutABodyOrAWorldNothingIsProduced) {
    // Relies on PositionYPrevious closing the run of body variables. The contact variables must
    // lie beyond it: CollisionPoints answers 0 even for this instance, as the contact test shows.
    for (int which = 0; which <= static_cast<int>(P::PositionYPrevious); ++which)
        EXPECT_TRUE(std::isnan(Get(plain, static_cast<P>(which)))) << which;
    EXPECT_FALSE(Set(plain, P::Rotation, 1));
    // The room's world is needed by the positions, velocities, speeds and centres, not the rest.
    CRunningRoom* room = Room_Current();
    CPhysicsWorld* world = room->physics_world;
    // Takes the world away while the body stays. The pointer is put back at the end, and the
    // checks between are EXPECTs, which do not leave the test early, so it is always restored.
    room->physics_world = nullptr;
    const P needsWorld[] = {
        P::PositionX, P::PositionY, P::LinearVelocityX, P::LinearVelocityY,   P::SpeedX,           P::SpeedY,
        P::ComX,      P::ComY,      P::Speed,           P::PositionXPrevious, P::PositionYPrevious};
    for (P which : needsWorld) EXPECT_TRUE(std::isnan(Get(box, which))) << static_cast<int>(which);
    EXPECT_FALSE(Set(box, P::PositionX, 5));
    // Angles and mass need no scale from pixels to metres, so they work from the body alone.
    EXPECT_FALSE(std::isnan(Get(box, P::Rotation)));
    EXPECT_FALSE(std::isnan(Get(box, P::Mass)));
    EXPECT_TRUE(Set(box, P::Rotation, 30));
    room->physics_world = world;
}

TEST_F(PhysicsVariables, PositionsAndVelocitiesAreInPixels) {
    // Set in metres on the body: at 0.1 metres a pixel, (3, 4) reads as (30, 40).
    Body()->SetTransform(b2Vec2(3, 4), 0);
    EXPECT_FLOAT_EQ(Get(box, P::PositionX), 30.0f);
    EXPECT_FLOAT_EQ(Get(box, P::PositionY), 40.0f);
    EXPECT_TRUE(Set(box, P::PositionX, 50));
    // Writing x in pixels, 50 for 5 metres, must leave y where it was.
    EXPECT_EQ(Body()->GetPosition(), b2Vec2(5, 4));
    // Changing the room speed separates the two units: 3 metres a second is 30 pixels a second,
    // but at 30 steps a second only 1 pixel a step.
    Room_Current()->speed = 30;
    Body()->SetLinearVelocity(b2Vec2(3, 0.5f));
    EXPECT_FLOAT_EQ(Get(box, P::LinearVelocityX), 30.0f);
    EXPECT_FLOAT_EQ(Get(box, P::SpeedX), 1.0f);
    EXPECT_TRUE(Set(box, P::SpeedX, 2));
    // 2 pixels a step times 30 steps times 0.1 gives 6 metres a second.
    EXPECT_FLOAT_EQ(Body()->GetLinearVelocity().x, 6.0f);
    EXPECT_FLOAT_EQ(Body()->GetLinearVelocity().y, 0.5f) << "the other component stays";
    // Speed is the length in pixels a step. The y part is 0.5 metres a second, or 5 / 30 of a
    // pixel, so the result is about 2.007.
    EXPECT_NEAR(Get(box, P::Speed), std::sqrt(2.0 * 2.0 + (5.0 / 30.0) * (5.0 / 30.0)), 1e-5);
}

TEST_F(PhysicsVariables, AnglesAreDegreesInTheBodysSense) {
    EXPECT_TRUE(Set(box, P::Rotation, 90));
    // Degrees become radians with no change of sign, unlike the angle given to a particle group.
    EXPECT_NEAR(Body()->GetAngle(), PHYSICS_PI / 2, 1e-6);
    EXPECT_NEAR(Get(box, P::Rotation), 90.0, 1e-4);
    EXPECT_TRUE(Set(box, P::AngularVelocity, 180));
    EXPECT_NEAR(Body()->GetAngularVelocity(), PHYSICS_PI, 1e-6);
    EXPECT_NEAR(Get(box, P::AngularVelocity), 180.0, 1e-4);
}

TEST_F(PhysicsVariables, FlagsAreSetAboveAHalf) {
    for (P which : {P::Bullet, P::FixedRotation, P::Active}) {
        EXPECT_TRUE(Set(box, which, 0.6));
        EXPECT_EQ(Get(box, which), 1.0) << static_cast<int>(which);
        // Exactly 0.5 counts as off; the flag was set just before, so this also shows that it can
        // be cleared.
        EXPECT_TRUE(Set(box, which, 0.5));
        EXPECT_EQ(Get(box, which), 0.0) << static_cast<int>(which);
    }
    EXPECT_EQ(Get(box, P::Dynamic), 1.0);
    EXPECT_EQ(Get(box, P::Kinematic), 0.0);
    Body()->SetAwake(false);
    EXPECT_EQ(Get(box, P::Sleeping), 1.0);
}

TEST_F(PhysicsVariables, MassInertiaAndCentreComeFromTheBody) {
    EXPECT_FLOAT_EQ(Get(box, P::Mass), Body()->GetMass());
    // The inertia about the body's origin (its centre of mass is 0.8 metres off it).
    const b2Vec2 centre = Body()->GetLocalCenter();
    // Makes sure the centre really is off the origin; otherwise the inertia about either point
    // would be the same and the next check could not tell them apart.
    EXPECT_GT(centre.Length(), 0.5f);
    EXPECT_FLOAT_EQ(Get(box, P::Inertia), Body()->GetInertia());
    EXPECT_FLOAT_EQ(Get(box, P::ComX), Body()->GetWorldCenter().x / 0.1f);
}

TEST_F(PhysicsVariables, ThePreviousPositionIsWhereTheBodyWasBeforeTheStep) {
    BodyOf(box)->SetLinearVelocity(6, 0);
    // Read before the step, as this is the value the previous position must report afterwards.
    const float before = Body()->GetPosition().x;
    Steps(1);
    EXPECT_FLOAT_EQ(Get(box, P::PositionXPrevious), before / 0.1f);
    EXPECT_GT(Get(box, P::PositionX), Get(box, P::PositionXPrevious));
}

TEST_F(PhysicsVariables, WritesThatAreNotFiniteNumbersOrNegativeDampingsAreRefused) {
    // Together with 1e300 these cover three kinds of bad number: NaN, infinity, and one that is
    // finite as a double but too large for a float.
    const double kNaN = std::nan(""), kInf = std::numeric_limits<double>::infinity();
    const b2Vec2 position = Body()->GetPosition();
    for (P which : {P::Rotation, P::PositionX, P::PositionY, P::AngularVelocity, P::LinearVelocityX, P::LinearVelocityY,
                    P::SpeedX, P::SpeedY, P::AngularDamping, P::LinearDamping}) {
        EXPECT_FALSE(Set(box, which, kNaN)) << static_cast<int>(which);
        EXPECT_FALSE(Set(box, which, kInf)) << static_cast<int>(which);
        EXPECT_FALSE(Set(box, which, 1e300)) << static_cast<int>(which);
    }
    EXPECT_FALSE(Set(box, P::LinearDamping, -1));
    EXPECT_FALSE(Set(box, P::AngularDamping, -0.5));
    // A refused write must leave the body untouched, so position and damping still have their
    // starting values.
    EXPECT_EQ(Body()->GetPosition(), position);
    EXPECT_EQ(Body()->GetLinearDamping(), 0.0f);
    // The same variable accepts a valid number, so the refusals above were about the value.
    EXPECT_TRUE(Set(box, P::LinearDamping, 0.25));
    EXPECT_EQ(Body()->GetLinearDamping(), 0.25f);
    EXPECT_FALSE(Set(box, P::Mass, 3)) << "read-only";
}

TEST_F(PhysicsVariables, ContactVariablesAnswerDuringTheCollisionOnly) {
    // Outside a collision the number of points is a plain 0, even without a body, while a
    // coordinate produces nothing.
    EXPECT_EQ(Get(plain, P::CollisionPoints), 0.0);
    EXPECT_EQ(Get(box, P::CollisionPoints), 0.0);
    EXPECT_TRUE(std::isnan(Get(box, P::CollisionX)));
    CInstance* ball = Make(kBall, 300, 100);
    // Six floor squares side by side make a strip 96 pixels wide under the ball, with its upper
    // face at y = 200.
    for (int x = 0; x < 6; ++x) Make(kFloor, 260.0f + 16.0f * static_cast<float>(x), 200);
    // Undoes the zero gravity from SetUp, so that the ball falls.
    World()->SetGravity(0, 10);
    // Each start value would fail its check below, so the test cannot pass if the handler never
    // runs.
    double points = -1, first = std::nan(""), noIndex = std::nan(""), beyond = 0, below = 0, normalY = 0;
    OnCollision() = [&](CInstance* self, CInstance*) {
        // The action runs for every logged collision, so the ones where self is another instance
        // are left out.
        if (self != ball) return;
        points = Get(self, P::CollisionPoints);
        first = Get(self, P::CollisionY, 0);
        noIndex = Get(self, P::CollisionY);
        // Valid indices run from 0 to points - 1, so the count itself is the first one past the
        // end; leaving the index out means 0.
        beyond = Get(self, P::CollisionX, static_cast<int32_t>(points));
        below = Get(self, P::CollisionX, -1);
        normalY = Get(self, P::ColNormalY, 0);
    };
    // A second and a half. Even a fall of the full 100 pixels, 10 metres, takes about 1.41 seconds
    // or 85 steps, so the ball lands within the run.
    Steps(90);
    EXPECT_GE(points, 1.0);
    EXPECT_NEAR(first, 200.0, 1.0);
    EXPECT_EQ(noIndex, first);
    EXPECT_TRUE(std::isnan(beyond));
    EXPECT_TRUE(std::isnan(below));
    // The normal must be vertical, but its sign depends on the order of the two bodies in the
    // contact, so only its size is checked.
    EXPECT_NEAR(std::fabs(normalY), 1.0, 1e-4);
}

} // namespace physics_variables_test
