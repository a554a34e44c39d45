/*
 * Puts changes through to one Box2D body and its numbered fixtures, testing the risky ones first
 * so that a refused call leaves the body as it was. Forces pass through AddForce, which keeps
 * running sums beside the library's own; ForgetForces must zero them whenever the library clears
 * its forces. Scripts name a fixture by number, and a second map files a chain's twin under the
 * same number so that both change and go together. Calls that alter what the body weighs try the
 * resulting mass of the whole body before they touch it.
 */
#include "physics/PhysicsObject_Class.h"

#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Adapter.h"
#include "physics/Physics_Failure.h"
#include "physics/Physics_Units.h"
#include "world/Instance_Class.h"

#include <cmath>
#include <vector>

// The previous position starts at the body's current one, so an object that has not been stepped
// yet shows no movement.
CPhysicsObject::CPhysicsObject(CPhysicsWorld* owner, b2Body* made, int32_t collisionCategory, float ox, float oy)
    : world(owner), body(made), offsetX(ox), offsetY(oy), previousX(made->GetPosition().x),
      previousY(made->GetPosition().y), category(collisionCategory) {}

CPhysicsObject* Physics_ObjectOf(const CInstance* instance) {
    return instance != nullptr ? static_cast<CPhysicsObject*>(instance->physics_object) : nullptr;
}

CInstance* Physics_InstanceOf(const b2Body* body) {
    if (body == nullptr) return nullptr;
    // The const is cast away only to read the user data; a body whose user data is zero gives
    // null.
    return reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

// ---- placement and motion --------------------------------------------------------------------------

bool CPhysicsObject::SetPosition(float x, float y) {
    if (!PhysicsCheck_Coordinate(b2Vec2(x, y))) return false;
    body->SetTransform(b2Vec2(x, y), body->GetAngle());
    // SetTransform does not wake a sleeping body, so without this a moved body could hang where it
    // was put.
    body->SetAwake(true);
    return true;
}

void CPhysicsObject::SetRotation(float degrees) {
    // The body turns about its own origin, which need not be its centre of mass.
    body->SetTransform(body->GetPosition(), static_cast<float>(Physics_DegreesToRadians(degrees)));
    body->SetAwake(true);
}

bool CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    if (!PhysicsCheck_Speed(vx) || !PhysicsCheck_Speed(vy)) return false;
    const bool moving = vx * vx + vy * vy > 0.0f;
    // Box2D ignores a velocity set on a static body, so the type has to change first. A zero
    // velocity leaves a static body static.
    if (moving && body->GetType() == b2_staticBody) body->SetType(b2_kinematicBody);
    if (body->GetType() != b2_staticBody) {
        if (moving) body->SetAwake(true);
        body->SetLinearVelocity(b2Vec2(vx, vy));
    }
    // Reached for a zero velocity too, so stopping a sleeping body also wakes it.
    body->SetAwake(true);
    return true;
}

bool CPhysicsObject::SetAngularVelocity(float degreesPerSecond) {
    const float w = static_cast<float>(Physics_DegreesToRadians(degreesPerSecond));
    // The limit is tested in radians per second, after the conversion.
    if (!PhysicsCheck_Speed(w)) return false;
    // Unlike a linear velocity, a spin does not turn a static body kinematic: it is dropped, and
    // the call still answers true.
    if (body->GetType() != b2_staticBody) {
        if (w * w > 0.0f) body->SetAwake(true);
        body->SetAngularVelocity(w);
    }
    body->SetAwake(true);
    return true;
}

bool CPhysicsObject::AddForce(const b2Vec2& point, const b2Vec2& force, float torque) {
    if (body->GetType() != b2_dynamicBody) return false;
    // A force off the centre of mass also turns the body. With the centre at (0, 0), a force (0,
    // 3) at (2, 0) adds 2 x 3 - 0 x 0 = 6 to the torque.
    const float turning = torque + b2Cross(point - body->GetWorldCenter(), force);
    const b2Vec2 total(forceX + force.x, forceY + force.y);
    const float totalTorque = torqueSum + turning;
    // The test takes the sums so far plus this force, so many small forces cannot together pass a
    // limit that one large force would fail. The sums are stored only once it passes.
    if (!PhysicsCheck_VelocityChange(body, PhysicsBody_InverseMass(body) * total,
                                     PhysicsBody_InverseInertia(body) * totalTorque))
        return false;
    forceX = total.x;
    forceY = total.y;
    torqueSum = totalTorque;
    return true;
}

void CPhysicsObject::ApplyForce(float x, float y, float fx, float fy) {
    if (!AddForce(b2Vec2(x, y), b2Vec2(fx, fy), 0.0f)) return;
    body->ApplyForce(b2Vec2(fx, fy), b2Vec2(x, y), true);
}

void CPhysicsObject::ApplyLocalForce(float x, float y, float fx, float fy) {
    if (body->GetType() != b2_dynamicBody) return;
    // The force is only rotated into the world frame, while the point is rotated and moved with
    // the body.
    const b2Vec2 force = body->GetWorldVector(b2Vec2(fx, fy));
    const b2Vec2 point = body->GetWorldPoint(b2Vec2(x, y));
    if (!AddForce(point, force, 0.0f)) return;
    body->ApplyForce(force, point, true);
}

void CPhysicsObject::ApplyTorque(float torque) {
    // A zero force at the centre adds no turning of its own, so just the torque joins the sums.
    if (!AddForce(body->GetWorldCenter(), b2Vec2(0.0f, 0.0f), torque)) return;
    body->ApplyTorque(torque, true);
}

bool CPhysicsObject::ApplyLinearImpulse(const b2Vec2& point, const b2Vec2& impulse) {
    return PhysicsBody_ApplyImpulse(body, impulse, point);
}

void CPhysicsObject::ApplyImpulse(float x, float y, float ix, float iy) {
    ApplyLinearImpulse(b2Vec2(x, y), b2Vec2(ix, iy));
}

void CPhysicsObject::ApplyLocalImpulse(float x, float y, float ix, float iy) {
    ApplyLinearImpulse(body->GetWorldPoint(b2Vec2(x, y)), body->GetWorldVector(b2Vec2(ix, iy)));
}

void CPhysicsObject::ApplyAngularImpulse(float impulse) {
    if (body->GetType() != b2_dynamicBody) return;
    // An impulse changes the velocity at once, so it is tested alone and stays out of the frame's
    // sums.
    if (!PhysicsCheck_VelocityChange(body, b2Vec2(0.0f, 0.0f), PhysicsBody_InverseInertia(body) * impulse)) return;
    body->ApplyAngularImpulse(impulse, true);
}

void CPhysicsObject::ForgetForces() {
    // Left standing, old sums would count against the next frame's forces and get them refused.
    forceX = forceY = torqueSum = 0.0f;
}

bool CPhysicsObject::SetMassProperties(float mass, float centreX, float centreY, float inertia) {
    if (!PhysicsCheck_Coordinate(b2Vec2(centreX, centreY))) return false;
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    // Box2D ignores mass data given to a body that is not dynamic, so only a dynamic one is
    // tested. Mass set here lasts until Box2D next recomputes it from the fixtures, as SetDensity
    // makes it do.
    if (body->GetType() == b2_dynamicBody && !PhysicsCheck_MassData(data, body->IsFixedRotation())) return false;
    body->SetMassData(&data);
    return true;
}

bool CPhysicsObject::SetFixedRotation(bool on) {
    // Changing the flag makes Box2D recompute the mass from the fixtures, so their parts are
    // tested with the new flag.
    if (!PhysicsCheck_BodyMass(PhysicsMass_Parts(body), body->GetType(), on)) return false;
    body->SetFixedRotation(on);
    return true;
}

// ---- fixtures ----------------------------------------------------------------------------------------------

int32_t CPhysicsObject::AddFixture(b2Fixture* fixture, b2Fixture* twin) {
    const int32_t number = fixtureCounter++;
    // A fixture of another body uses up a number but is not filed, so looking that number up gives
    // null.
    if (fixture != nullptr && fixture->GetBody() != body) return number;
    fixtures[number] = fixture;
    if (twin != nullptr) twins[number] = twin;
    return number;
}

b2Fixture* CPhysicsObject::Fixture(int32_t number) const {
    auto found = fixtures.find(number);
    return found != fixtures.end() ? found->second : nullptr;
}

float CPhysicsObject::GetDensity(int32_t number) const {
    const b2Fixture* f = Fixture(number);
    // An unknown number answers 0, the same as a fixture whose density really is 0.
    return f != nullptr ? f->GetDensity() : 0.0f;
}

float CPhysicsObject::GetFriction(int32_t number) const {
    const b2Fixture* f = Fixture(number);
    return f != nullptr ? f->GetFriction() : 0.0f;
}

float CPhysicsObject::GetRestitution(int32_t number) const {
    const b2Fixture* f = Fixture(number);
    return f != nullptr ? f->GetRestitution() : 0.0f;
}

bool CPhysicsObject::SetDensity(int32_t number, float value) {
    b2Fixture* f = Fixture(number);
    if (f == nullptr) return false;
    if (!(std::isfinite(value) && value >= 0.0f)) {
        Physics_CheckFailed("b2IsValid(density) && density >= 0.0f");
        return false;
    }
    std::vector<PhysicsMassPart> parts;
    // Builds the body's mass as it would be with the new density on this fixture and the present
    // ones on the others.
    for (const b2Fixture* g = body->GetFixtureList(); g != nullptr; g = g->GetNext())
        parts.push_back({g->GetShape(), g == f ? value : g->GetDensity()});
    if (!PhysicsCheck_BodyMass(parts, body->GetType(), body->IsFixedRotation())) return false;
    f->SetDensity(value);
    auto twin = twins.find(number);
    if (twin != twins.end()) twin->second->SetDensity(value);
    // Box2D does not update the body's mass when a fixture's density changes; this does.
    body->ResetMassData();
    return true;
}

bool CPhysicsObject::SetFriction(int32_t number, float value) {
    b2Fixture* f = Fixture(number);
    if (f == nullptr) return false;
    // Friction mixes as the square root of a product: a negative one would make it no number.
    if (!(std::isfinite(value) && value >= 0.0f)) {
        Physics_CheckFailed("friction >= 0.0f");
        return false;
    }
    f->SetFriction(value);
    auto twin = twins.find(number);
    if (twin != twins.end()) twin->second->SetFriction(value);
    return true;
}

bool CPhysicsObject::SetRestitution(int32_t number, float value) {
    b2Fixture* f = Fixture(number);
    // Negative values pass here, since Box2D mixes restitution by taking the larger of the two.
    if (f == nullptr || !std::isfinite(value)) return false;
    f->SetRestitution(value);
    auto twin = twins.find(number);
    if (twin != twins.end()) twin->second->SetRestitution(value);
    return true;
}

bool CPhysicsObject::RemoveFixture(int32_t number) {
    b2Fixture* f = Fixture(number);
    if (f == nullptr) return false;
    auto twinFound = twins.find(number);
    b2Fixture* twin = twinFound != twins.end() ? twinFound->second : nullptr;
    std::vector<PhysicsMassPart> parts;
    // The mass is tried without the fixture and its twin, before either is destroyed.
    for (const b2Fixture* g = body->GetFixtureList(); g != nullptr; g = g->GetNext())
        if (g != f && g != twin) parts.push_back({g->GetShape(), g->GetDensity()});
    if (!PhysicsCheck_BodyMass(parts, body->GetType(), body->IsFixedRotation())) return false;
    // The world must let go of the pointer while it is still valid. Box2D does not call its
    // destruction listener for a fixture destroyed directly, so the maps are cleared here as well.
    world->ForgetFixture(f);
    body->DestroyFixture(f);
    if (twin != nullptr) {
        world->ForgetFixture(twin);
        body->DestroyFixture(twin);
        twins.erase(number);
    }
    fixtures.erase(number);
    return true;
}

bool CPhysicsObject::IsTwin(const b2Fixture* fixture) const {
    for (const auto& [number, twin] : twins)
        if (twin == fixture) return true;
    return false;
}

b2Fixture* CPhysicsObject::ChainOf(b2Fixture* fixture) const {
    // The twin's number leads back to the chain, so a hit on either side reports the same fixture.
    for (const auto& [number, twin] : twins)
        if (twin == fixture) return Fixture(number);
    return fixture;
}

void CPhysicsObject::ForgetFixture(const b2Fixture* fixture) {
    for (auto it = fixtures.begin(); it != fixtures.end(); ++it) {
        if (it->second == fixture) {
            // The twin's entry goes first, while the iterator can still give the number. If the
            // library then reports the twin too, neither loop finds it and nothing happens.
            twins.erase(it->first);
            fixtures.erase(it);
            return;
        }
    }
    // A twin reported before its chain loses only its own entry; the chain keeps its number.
    for (auto it = twins.begin(); it != twins.end(); ++it) {
        if (it->second == fixture) {
            twins.erase(it);
            return;
        }
    }
}
