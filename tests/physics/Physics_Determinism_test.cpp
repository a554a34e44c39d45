// The same scene in two worlds side by side, stepped in turn: their state stays equal bit for bit
// (nothing of one world leaks into the other through state the code keeps elsewhere).
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Failure.h"
#include "physics/Physics_Instance.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace physics_determinism_test {

// Floor, a stack of boxes, a pendulum on a revolute joint and a pool of water, in metres (scale 1).
struct PhysicsDeterminism_Scene {
    std::unique_ptr<CPhysicsWorld> world = std::make_unique<CPhysicsWorld>(1.0f, 60);
    std::vector<std::unique_ptr<CPhysicsObject>> objects;

    CPhysicsObject* Add(b2BodyType type, float x, float y, const b2Shape& shape) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        b2Body* body = world->World()->CreateBody(&def);
        body->CreateFixture(&shape, type == b2_dynamicBody ? 1.0f : 0.0f);
        objects.push_back(std::make_unique<CPhysicsObject>(world.get(), body, -1, 0.0f, 0.0f));
        return objects.back().get();
    }
    PhysicsDeterminism_Scene() {
        b2PolygonShape floor;
        floor.SetAsBox(40, 1);
        Add(b2_staticBody, 0, 30, floor);
        b2PolygonShape box;
        box.SetAsBox(1, 1);
        for (int i = 0; i < 6; ++i)
            Add(b2_dynamicBody, 0.1f * static_cast<float>(i), 28 - 2.05f * static_cast<float>(i), box);
        b2CircleShape ball;
        ball.m_radius = 1;
        CPhysicsObject* anchor = Add(b2_staticBody, -10, 10, ball);
        CPhysicsObject* bob = Add(b2_dynamicBody, -20, 10, ball);
        world->CreateRevoluteJoint(anchor, bob, -10, 10, 0, 0, false, 0, 0, false, false);
        world->BeginParticleGroup(0, 0, 15, 20, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
        world->SetParticleGroupBox(4, 6);
        world->EndParticleGroup();
    }
};

TEST(PhysicsDeterminism, TwoWorldsSideBySideStepAlike) {
    const PhysicsCheckHook saved = Physics_SetCheckHook(nullptr);
    PhysicsDeterminism_Scene one, two;
    ASSERT_GT(one.world->Particles().Count(), 20);
    uint64_t previous = 0;
    for (int frame = 0; frame < 600; ++frame) {
        one.world->Update(60, false);
        two.world->Update(60, false);
        const uint64_t hash = Physics_WorldStateHash(*one.world);
        ASSERT_EQ(hash, Physics_WorldStateHash(*two.world)) << "frame " << frame;
        if (frame < 30) {
            EXPECT_NE(hash, previous) << "frame " << frame;
        }
        previous = hash;
    }
    one.objects.clear();
    two.objects.clear();
    Physics_SetCheckHook(saved);
}

} // namespace physics_determinism_test
