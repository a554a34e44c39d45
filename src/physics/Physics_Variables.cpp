// The phy_ instance variables: an instance's body in the script's units. A getter whose guard fails
// (no body; for most, no world in the current room) produces no value; a setter whose guard fails,
// or whose value is not a finite number, changes nothing and answers false.
#include "physics/Physics_Variables.h"

#include "core/Support_Timer.h"
#include "core/Value_Convert.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Adapter.h"
#include "physics/Physics_Units.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"

#include <cmath>

namespace {

using P = PhysicsVariable;

bool Produce(RValue& out, double value) {
    RValue_SetReal(out, value);
    return true;
}

// Steps per second of the per-step speeds: the game's frame rate in version-2 mode, else the
// room's speed.
double StepsPerSecond() {
    // The frame rate is used as it comes, without the truncation Physics_StepRate applies to it.
    if (Instance_Version2Mode()) return Run_GameSpeedTimer().GetFPS();
    const CRunningRoom* room = Room_Current();
    return room != nullptr ? static_cast<double>(static_cast<float>(room->speed)) : 0.0;
}

// Turns metres per second into pixels per step. With a velocity of 3, a scale of 0.1 and 30 steps
// per second, 3 / 0.1 = 30 pixels per second, or 1 pixel per step. The modes differ in rounding:
// version-2 mode divides by the scale in single precision, the other in double, so merging the
// branches would change the last digits a script sees.
double SpeedOf(float velocity, float scale) {
    if (Instance_Version2Mode()) return static_cast<double>(velocity / scale) / StepsPerSecond();
    return static_cast<double>(velocity) / scale / StepsPerSecond();
}

// The inverse of SpeedOf: 1 pixel per step at scale 0.1 and 30 steps per second gives 0.1 * 30 = 3
// metres per second. In both modes the product of scale and speed is rounded to single precision
// before the step rate is applied.
float VelocityOf(float speed, float scale) {
    const double steps = StepsPerSecond();
    if (Instance_Version2Mode()) return static_cast<float>(steps * static_cast<double>(scale * speed));
    return static_cast<float>(static_cast<double>(scale * speed) * steps);
}

// Lists the variables whose value is converted with the world's scale. A new variable that uses
// the scale must be added here, or without a world it would be converted with the stand-by scale
// of 1 instead of being refused.
bool NeedsWorld(P which) {
    switch (which) {
    case P::PositionX:
    case P::PositionY:
    case P::LinearVelocityX:
    case P::LinearVelocityY:
    case P::SpeedX:
    case P::SpeedY:
    case P::ComX:
    case P::ComY:
    case P::Speed:
    case P::PositionXPrevious:
    case P::PositionYPrevious:
        return true;
    default:
        return false;
    }
}

// These are answered from the world's contacts rather than from a body, so Physics_GetVariable
// sends them to Contact before it looks for one.
bool ContactVariable(P which) {
    return which == P::CollisionPoints || which == P::CollisionX || which == P::CollisionY || which == P::ColNormalX ||
           which == P::ColNormalY;
}

// The point count ignores the index. For the others the world's lookup decides whether the index
// exists, and when it finds nothing, out is left untouched.
bool Contact(CInstance* instance, P which, int32_t index, RValue& out) {
    const CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr) return false;
    if (which == P::CollisionPoints) return Produce(out, world->GetCollisionPointCount(instance));
    // A variable read without an index means the first contact.
    const int32_t i = index == ARRAY_INDEX_NONE ? 0 : index;
    float x = 0.0f, y = 0.0f;
    const bool found = which == P::CollisionX || which == P::CollisionY
                           ? world->GetCollisionPoint(instance, i, &x, &y)
                           : world->GetCollisionNormal(instance, i, &x, &y);
    if (!found) return false;
    return Produce(out, which == P::CollisionX || which == P::ColNormalX ? x : y);
}

} // namespace

bool Physics_GetVariable(CInstance* instance, PhysicsVariable which, int32_t index, RValue& out) {
    if (ContactVariable(which)) return Contact(instance, which, index, out);
    CPhysicsObject* object = Physics_ObjectOf(instance);
    if (object == nullptr || object->body == nullptr) return false;
    const CPhysicsWorld* world = Physics_CurrentWorld();
    if (NeedsWorld(which) && world == nullptr) return false;
    const b2Body* body = object->body;
    // The scale of 1 is reached only by variables that do not use it, since NeedsWorld has already
    // turned the others away.
    const float s = world != nullptr ? world->Scale() : 1.0f;
    switch (which) {
    case P::Rotation:
        // The angle keeps the body's sign, unlike image_angle. It is worked out in double and then
        // narrowed, so the script gets a single-precision value: a quarter turn reads as about 90.
        return Produce(out, static_cast<float>(Physics_RadiansToDegrees(body->GetAngle())));
    case P::PositionX:
        return Produce(out, body->GetPosition().x / s);
    case P::PositionY:
        return Produce(out, body->GetPosition().y / s);
    case P::AngularVelocity:
        return Produce(out, static_cast<float>(Physics_RadiansToDegrees(body->GetAngularVelocity())));
    case P::LinearVelocityX:
        return Produce(out, body->GetLinearVelocity().x / s);
    case P::LinearVelocityY:
        return Produce(out, body->GetLinearVelocity().y / s);
    case P::SpeedX:
        return Produce(out, SpeedOf(body->GetLinearVelocity().x, s));
    case P::SpeedY:
        return Produce(out, SpeedOf(body->GetLinearVelocity().y, s));
    case P::AngularDamping:
        return Produce(out, body->GetAngularDamping());
    case P::LinearDamping:
        return Produce(out, body->GetLinearDamping());
    case P::Bullet:
        return Produce(out, body->IsBullet() ? 1 : 0);
    case P::FixedRotation:
        return Produce(out, body->IsFixedRotation() ? 1 : 0);
    case P::Active:
        return Produce(out, body->IsEnabled() ? 1 : 0);
    case P::Mass:
        return Produce(out, body->GetMass());
    case P::Inertia:
        return Produce(out, body->GetInertia());
    case P::ComX:
        return Produce(out, body->GetWorldCenter().x / s);
    case P::ComY:
        return Produce(out, body->GetWorldCenter().y / s);
    case P::Speed: {
        // Each component is rounded to single precision before the root is taken, so components of
        // 3 and 4 pixels per step give 5.
        const float x = static_cast<float>(SpeedOf(body->GetLinearVelocity().x, s));
        const float y = static_cast<float>(SpeedOf(body->GetLinearVelocity().y, s));
        return Produce(out, std::sqrt(x * x + y * y));
    }
    case P::Dynamic:
        return Produce(out, body->GetType() == b2_dynamicBody ? 1 : 0);
    case P::Kinematic:
        return Produce(out, body->GetType() == b2_kinematicBody ? 1 : 0);
    case P::Sleeping:
        // Reports the opposite of the body's awake flag.
        return Produce(out, body->IsAwake() ? 0 : 1);
    case P::PositionXPrevious:
        // The previous position is kept in metres, like the body's own, and needs the same
        // division.
        return Produce(out, object->previousX / s);
    case P::PositionYPrevious:
        return Produce(out, object->previousY / s);
    default:
        return false;
    }
}

bool Physics_SetVariable(CInstance* instance, PhysicsVariable which, const RValue& value) {
    CPhysicsObject* object = Physics_ObjectOf(instance);
    if (object == nullptr || object->body == nullptr) return false;
    const CPhysicsWorld* world = Physics_CurrentWorld();
    if (NeedsWorld(which) && world == nullptr) return false;
    const double number = is_number(value) ? value.real : RValue_ReadReal(value);
    const float v = static_cast<float>(number);
    // Both forms are tested because a finite double, such as 1e39, can still be too large for a
    // float. Refusing here, before the switch, keeps such values away from Box2D, whose live
    // checks would end the process.
    if (!std::isfinite(number) || !std::isfinite(v) || std::fabs(number) > PHYSICS_ARGUMENT_LIMIT) return false;
    b2Body* body = object->body;
    const float s = world != nullptr ? world->Scale() : 1.0f;
    switch (which) {
    case P::Rotation:
        // The angle is passed on as the script gave it, with no conversion here, and the answer is
        // true whatever SetRotation did.
        object->SetRotation(v);
        return true;
    case P::PositionX:
        // The script sets one axis, so the other is read back from the body. That one is already
        // in metres and must not be scaled again: at scale 0.1, writing 320 to x gives 32 and
        // leaves y as it was.
        return object->SetPosition(v * s, body->GetPosition().y);
    case P::PositionY:
        return object->SetPosition(body->GetPosition().x, v * s);
    case P::AngularVelocity:
        return object->SetAngularVelocity(v);
    case P::LinearVelocityX:
        return object->SetLinearVelocity(v * s, body->GetLinearVelocity().y);
    case P::LinearVelocityY:
        return object->SetLinearVelocity(body->GetLinearVelocity().x, v * s);
    case P::SpeedX:
        // The speed variables set the same velocity as the linear ones, but take pixels per step,
        // so the step rate comes in through VelocityOf.
        return object->SetLinearVelocity(VelocityOf(v, s), body->GetLinearVelocity().y);
    case P::SpeedY:
        return object->SetLinearVelocity(body->GetLinearVelocity().x, VelocityOf(v, s));
    case P::AngularDamping:
        // Negative damping would add speed at each step instead of taking it away, so it is
        // refused and the old value stays.
        if (v < 0.0f) return false;
        body->SetAngularDamping(v);
        return true;
    case P::LinearDamping:
        if (v < 0.0f) return false;
        body->SetLinearDamping(v);
        return true;
    case P::Bullet:
        // Flags count as true above one half: 1 sets, while 0 and exactly 0.5 clear.
        body->SetBullet(number > 0.5);
        return true;
    case P::FixedRotation:
        return object->SetFixedRotation(number > 0.5);
    case P::Active:
        body->SetEnabled(number > 0.5);
        return true;
    // The remaining variables, such as mass, centre of mass, combined speed and the contact
    // values, are read-only.
    default:
        return false;
    }
}
