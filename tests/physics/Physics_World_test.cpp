// The physics world in a room: its making from the room's settings, stepping (sub-steps, forces,
// pause, paths), instances following their bodies, contacts becoming Collision events, the
// current-contact queries and the collision categories objects share.
#include "Physics_TestWorld.h"

#include "physics/PhysicsParticle_System.h"
#include "physics/Physics_Adapter.h"
#include "physics/Physics_Units.h"
#include "support/Hooks_Edit.h"
#include "world/Event_Lists.h"
#include "world/Room_Table.h"

#include <cmath>

namespace physics_world_test {

using namespace physics_test;

using PhysicsWorldRoom = PhysicsWorldTest;

TEST_F(PhysicsWorldRoom, APhysicsRoomGetsAWorldWithItsScaleSpeedAndGravity) {
    CPhysicsWorld* world = World();
    EXPECT_FLOAT_EQ(world->Scale(), 0.1f);
    EXPECT_EQ(world->UpdateSpeed(), 60);
    EXPECT_EQ(world->Iterations(), 10);
    EXPECT_FALSE(world->Paused());
    EXPECT_EQ(world->World()->GetGravity(), b2Vec2(0.0f, 10.0f));
    Run_SetFramePacing(false);
    Run_EndGameRequest(kPlainRoom);
    Run_Frame();
    ASSERT_EQ(Run_CurrentRoomIndex(), kPlainRoom);
    EXPECT_EQ(World(), nullptr);
}

TEST_F(PhysicsWorldRoom, InstancesOfPhysicsObjectsGetBodiesOthersDoNot) {
    CInstance* ball = Make(kBall, 100, 100);
    CInstance* plain = Make(kPlain, 100, 100);
    ASSERT_NE(BodyOf(ball), nullptr);
    EXPECT_EQ(BodyOf(plain), nullptr);
    const b2Body* body = BodyOf(ball)->body;
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    // The circle's centre (8, 8) is the body's origin: the instance's origin is offset from it.
    EXPECT_FLOAT_EQ(body->GetPosition().x, 10.8f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 10.8f);
    EXPECT_FLOAT_EQ(body->GetFixtureList()->GetShape()->m_radius, 0.8f);
    EXPECT_EQ(Physics_InstanceOf(body), ball);
    CInstance* floor = Make(kFloor, 0, 300);
    EXPECT_EQ(BodyOf(floor)->body->GetType(), b2_staticBody);
}

TEST_F(PhysicsWorldRoom, AFallingBallMovesItsInstanceAndLandsOnTheFloorWithCollisionEvents) {
    CInstance* ball = Make(kBall, 100, 100);
    for (int x = 0; x < 10; ++x) Make(kFloor, 40.0f + 16.0f * static_cast<float>(x), 200);
    Steps(1);
    EXPECT_GT(ball->y, 100.0f);
    EXPECT_TRUE(Log().empty());
    // The ball lands on one tile: one event a frame for the touching pair while the pair is
    // solved, however many steps and manifolds the frame had.
    int frames = 0;
    for (int i = 0; i < 120; ++i) {
        Log().clear();
        Steps(1);
        for (const std::string& line : Log()) EXPECT_EQ(line, "collide ball floor");
        EXPECT_LE(Log().size(), 1u);
        if (!Log().empty()) ++frames;
    }
    EXPECT_GE(frames, 2);
    // At rest on the floor: its bottom (y + 16) on the floor's top (200).
    EXPECT_NEAR(ball->y + 16.0f, 200.0f, 0.5f);
}

TEST_F(PhysicsWorldRoom, ObjectsWithoutCollisionPairsPassThroughEverything) {
    CInstance* loner = Make(kLoner, 100, 100);
    for (int x = 0; x < 10; ++x) Make(kFloor, 40.0f + 16.0f * static_cast<float>(x), 150);
    EXPECT_EQ(BodyOf(loner)->category, -1);
    EXPECT_EQ(BodyOf(loner)->body->GetFixtureList()->GetUserData().pointer, 0u);
    Steps(120);
    EXPECT_GT(loner->y, 300.0f);
}

TEST_F(PhysicsWorldRoom, CollisionCategoriesGiveEachObjectASlotAndPartnersMasks) {
    CInstance* ball = Make(kBall, 100, 100);
    CInstance* box = Make(kBox, 200, 100);
    const int32_t ballSlot = BodyOf(ball)->category, boxSlot = BodyOf(box)->category;
    EXPECT_EQ(ballSlot, 0);
    EXPECT_EQ(boxSlot, 1);
    const CPhysicsWorld* world = World();
    EXPECT_EQ(world->Category(ballSlot).bits, 1u);
    EXPECT_EQ(world->Category(boxSlot).bits, 2u);
    // The box collides with boxes too.
    EXPECT_EQ(world->Category(ballSlot).mask, 2u);
    EXPECT_EQ(world->Category(boxSlot).mask, 3u);
    // Fixtures made earlier learn about later partners.
    const PhysicsFilterBits ballBits = PhysicsFilter_Bits(BodyOf(ball)->body->GetFixtureList());
    EXPECT_EQ(ballBits.category, 1u);
    EXPECT_EQ(ballBits.mask, 2u);
    // A child whose collisions are all inherited shares its parent's category.
    CInstance* child = Make(kChild, 300, 100);
    EXPECT_EQ(BodyOf(child)->category, boxSlot);
}

TEST_F(PhysicsWorldRoom, TheThirtyThirdCategoryIsRefusedWithTheMessage) {
    CPhysicsWorld* world = World();
    for (int32_t object = 0; object < PHYSICS_CATEGORY_COUNT; ++object)
        EXPECT_EQ(world->AssignCollisionCategory(1000 + object), object);
    EXPECT_EQ(world->AssignCollisionCategory(1000), 0) << "an owner keeps its slot";
    EXPECT_EQ(world->AssignCollisionCategory(kBall), -1);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("Unable to assign a collision category for object obj_ball.\nConsider using "
                                "parenting to reduce collision overheads where possible."),
              std::string::npos);
}

// A lone particle falls exactly, so it shows the library steps a frame is made of.
struct SubStepCase {
    int32_t updateSpeed;
    int32_t roomSpeed;
    std::vector<float> steps;
};

TEST_F(PhysicsWorldRoom, AFrameIsMadeOfSubStepsOfTheUpdateSpeed) {
    const SubStepCase cases[] = {
        {60, 60, {1.0f / 60.0f}},
        {30, 60, {0.5f * (1.0f / 30.0f)}},
        {60, 30, {1.0f / 60.0f, 1.0f / 60.0f}},
        {45, 30, {1.0f / 45.0f, 0.5f * (1.0f / 45.0f)}},
        {0, 60, {}},
        {-10, 60, {}},
    };
    for (const SubStepCase& c : cases) {
        CPhysicsWorld* world = World();
        world->SetUpdateSpeed(c.updateSpeed);
        const int32_t index = world->CreateParticle(0, 100, 100, 0, 0, 0xFFFFFF, 1, 0);
        world->Update(c.roomSpeed, false);
        float v = 0.0f, y = 10.0f;
        for (float dt : c.steps) {
            v = v + 10.0f * 1.0f * dt;
            y = y + v * dt;
        }
        EXPECT_EQ(world->Particles().Velocity(index).y, v) << c.updateSpeed << " " << c.roomSpeed;
        EXPECT_EQ(world->Particles().Position(index).y, y) << c.updateSpeed << " " << c.roomSpeed;
        world->DeleteParticle(index);
        world->Particles().RemoveZombies();
    }
}

TEST_F(PhysicsWorldRoom, SubStepsAndIterationsPerFrameAreCapped) {
    CPhysicsWorld* world = World();
    world->SetUpdateSpeed(1 << 30);
    world->SetIterations(1 << 30);
    const int32_t index = world->CreateParticle(0, 100, 100, 0, 0, 0, 1, 0);
    world->Update(1, false);
    const float dt = 1.0f / static_cast<float>(1 << 30);
    float v = 0.0f;
    for (int i = 0; i < PHYSICS_MAX_SUBSTEPS; ++i) v = v + 10.0f * 1.0f * dt;
    EXPECT_EQ(world->Particles().Velocity(index).y, v);
}

TEST_F(PhysicsWorldRoom, ForcesActOnEverySubStepOfTheFrame) {
    CInstance* loner = Make(kLoner, 100, 100);
    CPhysicsWorld* world = World();
    world->SetGravity(0, 0);
    world->SetUpdateSpeed(120); // two library steps a frame
    b2Body* body = BodyOf(loner)->body;
    BodyOf(loner)->ApplyForce(body->GetWorldCenter().x, body->GetWorldCenter().y, 1.0f, 0.0f);
    Steps(1);
    // Both steps of 1/120 s felt the force: v = F / m x 1/60.
    EXPECT_NEAR(body->GetLinearVelocity().x, 1.0f / body->GetMass() / 60.0f, 1e-5f);
    Steps(1);
    EXPECT_NEAR(body->GetLinearVelocity().x, 1.0f / body->GetMass() / 60.0f, 1e-5f) << "cleared after the frame";
}

TEST_F(PhysicsWorldRoom, GravityWakesSleepingDynamicBodiesOnlyWhenNotZero) {
    CInstance* box = Make(kLoner, 100, 100);
    b2Body* body = BodyOf(box)->body;
    body->SetAwake(false);
    World()->SetGravity(0, 0);
    EXPECT_FALSE(body->IsAwake());
    World()->SetGravity(0, 1);
    EXPECT_TRUE(body->IsAwake());
}

TEST_F(PhysicsWorldRoom, APausedWorldStandsStillButPathsStillMoveNonDynamicBodies) {
    CInstance* ball = Make(kBall, 100, 100);
    World()->SetPaused(true);
    Steps(10);
    EXPECT_FLOAT_EQ(ball->y, 100.0f);
    World()->SetPaused(false);
    Steps(1);
    EXPECT_GT(ball->y, 100.0f);
}

TEST_F(PhysicsWorldRoom, TheInstanceFollowsItsBodyWithTheOffsetTurnedByTheBodysAngle) {
    CInstance* ball = Make(kBall, 100, 100);
    CPhysicsObject* object = BodyOf(ball);
    World()->SetGravity(0, 0);
    object->body->SetTransform(b2Vec2(20.0f, 30.0f), -static_cast<float>(PHYSICS_PI) / 2.0f);
    World()->UpdateInstancesFromBodies();
    // Offset (-8, -8) turned by -90 degrees: (-8, 8).
    EXPECT_NEAR(ball->x, 200.0f - 8.0f, 1e-4f);
    EXPECT_NEAR(ball->y, 300.0f + 8.0f, 1e-4f);
    EXPECT_NEAR(ball->image_angle, 90.0f, 1e-4f);
}

TEST_F(PhysicsWorldRoom, BodyPlacementUsesTheInstancesAngleAndOffset) {
    CInstance* box = Make(kPlain, 100, 100);
    box->SetImageAngle(90);
    const double id = Number("physics_fixture_create");
    Call("physics_fixture_set_box_shape", {N(id), N(4), N(4)});
    ASSERT_EQ(Number("physics_fixture_bind_ext", {N(id), N(box->id), N(10), N(0)}, box), 0);
    const b2Body* body = BodyOf(box)->body;
    EXPECT_NEAR(body->GetAngle(), -PHYSICS_PI / 2, 1e-6);
    EXPECT_NEAR(body->GetPosition().x, 10.0f, 1e-5f);
    EXPECT_NEAR(body->GetPosition().y, 11.0f, 1e-5f);
}

TEST_F(PhysicsWorldRoom, ASensorIsRecordedWhenTheContactBeginsOnly) {
    CInstance* ball = Make(kBall, 100, 100);
    Make(kSensor, 100, 130);
    World()->SetGravity(0, 0);
    BodyOf(ball)->SetLinearVelocity(0.0f, 2.0f);
    int events = 0;
    for (int i = 0; i < 60; ++i) {
        Log().clear();
        Steps(1);
        events += static_cast<int>(Log().size());
    }
    // The sensor's own Collision event with the ball, once, when the overlap began.
    EXPECT_EQ(events, 1);
}

TEST_F(PhysicsWorldRoom, ContactQueriesAnswerOnlyDuringTheEventAndForItsInstances) {
    CInstance* ball = Make(kBall, 100, 100);
    for (int x = 0; x < 10; ++x) Make(kFloor, 40.0f + 16.0f * static_cast<float>(x), 200);
    CInstance* stranger = Make(kPlain, 0, 0);
    int32_t points = -1;
    float px = 0, py = 0, nx = 0, ny = 0;
    bool strangerSees = true, beyond = true;
    OnCollision() = [&](CInstance* self, CInstance*) {
        CPhysicsWorld* world = World();
        points = world->GetCollisionPointCount(self);
        world->GetCollisionPoint(self, 0, &px, &py);
        world->GetCollisionNormal(self, 0, &nx, &ny);
        strangerSees = world->GetCollisionPointCount(stranger) != 0;
        float x, y;
        beyond = world->GetCollisionPoint(self, points, &x, &y) || world->GetCollisionPoint(self, -1, &x, &y);
    };
    Steps(120);
    EXPECT_GE(points, 1);
    EXPECT_NEAR(py, 200.0f, 1.0f);
    EXPECT_NEAR(std::fabs(ny), 1.0f, 1e-4f);
    EXPECT_NEAR(nx, 0.0f, 1e-4f);
    EXPECT_FALSE(strangerSees);
    EXPECT_FALSE(beyond);
    EXPECT_EQ(World()->GetCollisionPointCount(ball), 0) << "outside the event";
}

TEST_F(PhysicsWorldRoom, RemovingAFixtureDuringTheEventSilencesItsLaterRecords) {
    CInstance* ball = Make(kBall, 100, 100);
    CInstance* floor = Make(kFloor, 92, 200);
    bool removed = false;
    int32_t countAfter = -1;
    OnCollision() = [&](CInstance* self, CInstance*) {
        if (removed) return;
        removed = BodyOf(floor)->RemoveFixture(0);
        countAfter = World()->GetCollisionPointCount(self);
    };
    Steps(120);
    EXPECT_TRUE(removed);
    EXPECT_EQ(countAfter, 0);
    EXPECT_GT(ball->y, 200.0f) << "the floor has no fixture left";
}

} // namespace physics_world_test

namespace physics_world_test {

// A room whose scale is no length gets no world; its file says so once on the debug console.
TEST(PhysicsRoomSettings, ARoomWithAScaleThatIsNoLengthHasNoWorld) {
    for (const float scale : {0.0f, -0.5f, std::nanf("")}) {
        object_test::TableGame game(
            [scale](gamefile::Writer& writer) {
                gamefile::RoomDef room{.name = "room_bad", .speed = 60, .physics = 1};
                room.pixels_to_metres = scale;
                writer.Rooms({room});
            },
            1, gamefile::HeaderDef{.version = 16, .room_order = {0}});
        ASSERT_TRUE(game.loaded) << game.Error();
        const CRoom* room = Room_Data(0);
        ASSERT_NE(room, nullptr);
        EXPECT_FALSE(room->physics) << scale;
        EXPECT_NE(game.console.debug.text.find("Room room_bad: the physics scale"), std::string::npos) << scale;
        Physics_InstallRoomHooks();
        EXPECT_EQ(Physics_CreateRoomWorld(*room), nullptr);
        CRunningRoom running;
        running.CopyFrom(room, true);
        EXPECT_EQ(running.physics_world, nullptr);
        ReplaceWorldHooks(&WorldHooks::rooms, &WorldHooks::Rooms::physics, {});
    }
}

} // namespace physics_world_test

namespace physics_world_test {

using namespace physics_test;

// In tree mode the collision stage keeps no pair table; the world's categories still see the pairs.
TEST_F(PhysicsWorldRoom, CategoriesComeFromThePairsInTreeModeToo) {
    ObjectLists_Build(true);
    ASSERT_TRUE(ObjectLists_CollisionPairs().empty());
    CInstance* ball = Make(kBall, 100, 100);
    for (int x = 0; x < 10; ++x) Make(kFloor, 40.0f + 16.0f * static_cast<float>(x), 200);
    EXPECT_GE(BodyOf(ball)->category, 0);
    Steps(120);
    EXPECT_NEAR(ball->y + 16.0f, 200.0f, 0.5f) << "the ball still lands";
    ObjectLists_Build(false);
}

TEST_F(PhysicsWorldRoom, PathsMoveTheirInstancesAndNonDynamicBodiesEvenWhilePaused) {
    CInstance* floor = Make(kFloor, 100, 300);
    CInstance* ball = Make(kBall, 300, 100);
    floor->StartPath(0, 2, 1, 0, false, 0);
    World()->SetPaused(true);
    Steps(10);
    EXPECT_NEAR(floor->x, 20.0f, 1e-3f) << "the path starts at its first point and moves 2 a step";
    EXPECT_NEAR(BodyOf(floor)->body->GetPosition().x, floor->x * 0.1f, 1e-4f) << "the static body follows";
    EXPECT_FLOAT_EQ(ball->y, 100.0f) << "the dynamic body stands still";
}

} // namespace physics_world_test

namespace physics_world_test {

using namespace physics_test;

// A chain bound to an instance, through the built-ins: points in pixels relative to the body.
struct ChainCase {
    const char* name;
    std::vector<std::pair<float, float>> points;
    bool loop;
    bool sensor;
    // The ball's start (instance position, pixels) and speed (metres per second).
    float ballX, ballY, speedY;
    // Frames out of 20 that raise the events: a sensor's contact begins once, a solid one is
    // solved every frame.
    int frames;
};

class PhysicsChainContacts : public PhysicsWorldTest {
protected:
    // Binds the chain to a sensor-object instance at (300, 300): its own square is far from where
    // the ball meets the chain, and its object has a Collision event with the ball.
    CInstance* ChainHolder(const ChainCase& c) {
        CInstance* holder = Make(kSensor, 300, 300);
        const double id = Number("physics_fixture_create");
        Call("physics_fixture_set_chain_shape", {N(id), N(c.loop ? 1 : 0)});
        for (const auto& [x, y] : c.points) Call("physics_fixture_add_point", {N(id), N(x), N(y)});
        Call("physics_fixture_set_sensor", {N(id), N(c.sensor ? 1 : 0)});
        EXPECT_EQ(Number("physics_fixture_bind", {N(id), N(holder->id)}, holder), 1) << c.name;
        Call("physics_fixture_delete", {N(id)});
        return holder;
    }
};

// However many children and library fixtures a chain is made of, one contact between the chain
// and a body is one record: one Collision event on each side in a frame.
TEST_F(PhysicsChainContacts, AChainOverABodyRaisesOneCollisionEventPerSideInAFrame) {
    const ChainCase cases[] = {
        // The ball falls through the middle vertex of an open sensor chain (two children there).
        {"open sensor chain", {{-250, 0}, {-150, 0}, {-50, 0}}, false, true, 142, 270, 10, 1},
        // ... through the bottom edge of a closed sensor loop.
        {"sensor loop", {{-250, -100}, {-50, -100}, {-50, 0}, {-250, 0}}, true, true, 142, 270, 10, 1},
        // A ball resting across a solid chain, its centre on the chain's line.
        {"solid chain across the ball", {{-250, 0}, {-50, 0}}, false, false, 142, 292, 0, 20},
    };
    for (const ChainCase& c : cases) {
        Instance_DeleteAll();
        Log().clear();
        World()->SetGravity(0, 0);
        ChainHolder(c);
        CInstance* ball = Make(kBall, c.ballX, c.ballY);
        BodyOf(ball)->SetLinearVelocity(0.0f, c.speedY);
        int frames = 0;
        size_t most = 0;
        for (int i = 0; i < 20; ++i) {
            Log().clear();
            Steps(1);
            size_t events = 0;
            for (const std::string& line : Log()) events += line == "collide sensor ball" ? 1 : 0;
            most = std::max(most, events);
            if (events > 0) ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(most, 1u) << c.name;
    }
}

} // namespace physics_world_test
