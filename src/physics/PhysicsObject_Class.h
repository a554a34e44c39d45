// An instance's part in the simulation: its body, the fixtures bound to it by number, the offset
// between the instance's origin and the body, and the body's position at the start of the last
// step. The instance points at it (CInstance::physics_object); the body's user data points back
// at the instance.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>

class CInstance;
class CPhysicsWorld;

class CPhysicsObject {
public:
    CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t category, float offsetX, float offsetY);

    // Moves the body (metres) keeping its angle, and wakes it; false (not moved) outside the world.
    bool SetPosition(float x, float y);
    // Degrees, in the phy_rotation sense (no sign change); keeps the position and wakes the body.
    void SetRotation(float degrees);
    // A moving velocity turns a static body kinematic first. False (nothing changed) for a speed
    // beyond the limit.
    bool SetLinearVelocity(float vx, float vy);
    bool SetAngularVelocity(float degreesPerSecond);
    // Forces and impulses act on dynamic bodies only, which they wake. One that would make the
    // body's speed leave the limit (in a second, for a frame's forces) is not applied.
    void ApplyForce(float x, float y, float fx, float fy);
    void ApplyImpulse(float x, float y, float ix, float iy);
    void ApplyLocalForce(float x, float y, float fx, float fy);
    void ApplyLocalImpulse(float x, float y, float ix, float iy);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);
    // An impulse at a world point; false when not applied.
    bool ApplyLinearImpulse(const b2Vec2& point, const b2Vec2& impulse);
    // The library cleared the forces of the frame: so are the sums kept here.
    void ForgetForces();
    // False (nothing changed) when the library would refuse the mass data.
    bool SetMassProperties(float mass, float centreX, float centreY, float inertia);

    // Files a fixture under the next number (the counter advances whatever happens) and answers it.
    int32_t AddFixture(b2Fixture* fixture, b2Fixture* twin = nullptr);
    b2Fixture* Fixture(int32_t number) const;
    float GetDensity(int32_t number) const;
    float GetFriction(int32_t number) const;
    float GetRestitution(int32_t number) const;
    // False when nothing changed (no such fixture, or the value is refused).
    bool SetDensity(int32_t number, float value);
    bool SetFriction(int32_t number, float value);
    bool SetRestitution(int32_t number, float value);
    bool RemoveFixture(int32_t number);
    // The library destroys a fixture by itself (with its body): its number is dropped.
    void ForgetFixture(const b2Fixture* fixture);
    // Whether the library fixture is a chain's twin; and the fixture scripts know for a library
    // fixture of this body (a twin stands for its chain, any other fixture for itself).
    bool IsTwin(const b2Fixture* fixture) const;
    b2Fixture* ChainOf(b2Fixture* fixture) const;
    // Sets the fixed-rotation flag; false (nothing changed) when the library would refuse the mass.
    bool SetFixedRotation(bool on);

    // Adds a force (and torque) to the frame's sums when the library can take them; false when not.
    bool AddForce(const b2Vec2& point, const b2Vec2& force, float torque);

    // Debug outlines of the fixtures and joints in the current draw colour; `factor` is 1 / scale.
    void DrawDebug(float factor) const;

    CPhysicsWorld* world;
    b2Body* body;
    float offsetX, offsetY;     // pixels
    float previousX, previousY; // metres
    int32_t category;
    int32_t fixtureCounter = 0;
    // The forces and torque applied since the library last cleared them.
    float forceX = 0.0f, forceY = 0.0f, torqueSum = 0.0f;
    // Fixture numbers; a chain also has a twin facing the other way (Box2D 2.4's chains collide
    // on one side only), which goes and changes with it.
    std::map<int32_t, b2Fixture*> fixtures;
    std::map<int32_t, b2Fixture*> twins;
};

// The physics object of an instance (null when it has none).
CPhysicsObject* Physics_ObjectOf(const CInstance* instance);
// The instance a body belongs to (null for none).
CInstance* Physics_InstanceOf(const b2Body* body);
