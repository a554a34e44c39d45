// What the runner needs of Box2D 2.4 that the library does not give as it stands.
//
// - Collision filtering with 32-bit category and mask bits: the library's filter holds 16 bits,
//   so a fixture's 32-bit category and mask travel in its user data (one word each) and our
//   contact filter decides with them; the library's own filter keeps the group index.
// - Pre-tests of every check the library would fail on input a script can give: Debian's build
//   keeps the checks live, and a failed one aborts the process. Each test reports the check's
//   text through the check hook (Physics_Failure.h) and answers false; the caller then refuses.
// - Joints the library lacks: a rope is a distance joint with a maximum length and no spring; a
//   frequency and damping ratio become the library's stiffness and damping.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

// ---- limits ------------------------------------------------------------------------------------------

// The library computes in single precision and checks that its sums stay numbers. What scripts
// give it is held inside these bounds, so that no product or sum of them overflows into a check
// the library would fail:
// - any number a physics built-in or phy_ variable takes (flag words, colours and ids included);
constexpr double PHYSICS_ARGUMENT_LIMIT = 1e10;
// - a position in the world, and a size of a shape, in metres;
constexpr float PHYSICS_COORDINATE_LIMIT = 1e7f;
// - a body's speed (metres or radians per second), and the change of speed a frame's forces or an
//   impulse may make.
constexpr float PHYSICS_SPEED_LIMIT = 1e15f;

bool PhysicsCheck_Coordinate(const b2Vec2& point);
// A speed the library may be given (finite, within the speed limit).
bool PhysicsCheck_Speed(float speed);
// A shape whose points and radius lie within the coordinate limit.
bool PhysicsCheck_ShapeExtent(const b2Shape& shape);
// The inverse mass of a body, and the inverse of its inertia about its centre of mass, as the
// library uses them (0 for none).
float PhysicsBody_InverseMass(const b2Body* body);
float PhysicsBody_InverseInertia(const b2Body* body);
// Whether the body's speeds stay within the limit with these changes added.
bool PhysicsCheck_VelocityChange(const b2Body* body, const b2Vec2& linear, float angular);
// An impulse at a world point applied to a dynamic body when its speeds stay within the limit.
bool PhysicsBody_ApplyImpulse(b2Body* body, const b2Vec2& impulse, const b2Vec2& point);

// ---- 32-bit filtering --------------------------------------------------------------------------

struct PhysicsFilterBits {
    uint32_t category = 1;
    uint32_t mask = 0xFFFF;
};
uintptr_t PhysicsFilter_Pack(const PhysicsFilterBits& bits);
PhysicsFilterBits PhysicsFilter_Bits(const b2Fixture* fixture);
// Sets the fixture's 32-bit bits and its group index, and makes the library look at its contacts
// again.
void PhysicsFilter_Set(b2Fixture* fixture, const PhysicsFilterBits& bits, int16_t group);

// Decides with the 32-bit bits: fixtures of one non-zero group collide when the group is
// positive and never when it is negative; otherwise each one's mask must hold the other's category.
class CRunnerContactFilter final : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};
bool PhysicsFilter_ShouldCollide(const PhysicsFilterBits& a, int16_t groupA, const PhysicsFilterBits& b,
                                 int16_t groupB);

// ---- pre-tests ----------------------------------------------------------------------------------

// A convex polygon can be made of the points: 3 to 8 of them, whose hull (after points closer than
// the library's weld distance are merged) has 3 or more corners and an area the library accepts.
bool PhysicsCheck_Polygon(const b2Vec2* points, int32_t count);
// A chain (or loop) of `count` points: 2 or more (3 or more for a loop), each one apart from the
// next (and a loop's last from its first) by more than the library's linear slop.
bool PhysicsCheck_Chain(const b2Vec2* points, int32_t count, bool loop);
// An edge between two points apart by more than the linear slop.
bool PhysicsCheck_Edge(const b2Vec2& a, const b2Vec2& b);
// Mass data a body accepts: with an inertia above 0 (and rotation not fixed), the inertia about
// the centre of mass, inertia - mass x |centre|^2, stays above 0.
bool PhysicsCheck_MassData(const b2MassData& data, bool fixedRotation);

// The parts a dynamic body's mass is made of: each fixture's shape and density.
struct PhysicsMassPart {
    const b2Shape* shape;
    float density;
};
std::vector<PhysicsMassPart> PhysicsMass_Parts(const b2Body* body);
// Whether a dynamic body made of these parts keeps an inertia about its centre of mass above 0
// when the library recomputes its mass (true for any other body kind or with fixed rotation).
bool PhysicsCheck_BodyMass(const std::vector<PhysicsMassPart>& parts, b2BodyType type, bool fixedRotation);
// A body definition the library accepts: a finite position, angle and velocities, and finite,
// non-negative damping.
bool PhysicsCheck_BodyDef(const b2BodyDef& def);

// ---- joints -------------------------------------------------------------------------------------

// The library's stiffness and damping of a linear (distance, wheel) or angular (weld) spring of a
// frequency in hertz and a damping ratio between two bodies; 0 and 0 for a frequency of 0 or less,
// and (false) for a spring too stiff to be a number.
bool PhysicsSpring_Linear(float frequency, float dampingRatio, const b2Body* a, const b2Body* b, float* stiffness,
                          float* damping);
bool PhysicsSpring_Angular(float frequency, float dampingRatio, const b2Body* a, const b2Body* b, float* stiffness,
                           float* damping);
