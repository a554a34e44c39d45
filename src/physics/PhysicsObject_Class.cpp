#include "physics/PhysicsObject_Class.h"

#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Adapter.h"
#include "physics/Physics_Failure.h"
#include "physics/Physics_Units.h"
#include "world/Instance_Class.h"

#include <cmath>
#include <vector>

CPhysicsObject::CPhysicsObject(CPhysicsWorld* owner, b2Body* made, int32_t collisionCategory, float ox, float oy)
    : world(owner), body(made), offsetX(ox), offsetY(oy), previousX(made->GetPosition().x),
      previousY(made->GetPosition().y), category(collisionCategory) {}

CPhysicsObject* Physics_ObjectOf(const CInstance* instance) {
    return instance != nullptr ? static_cast<CPhysicsObject*>(instance->physics_object) : nullptr;
}

CInstance* Physics_InstanceOf(const b2Body* body) {
    if (body == nullptr) return nullptr;
    return reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

// ---- placement and motion --------------------------------------------------------------------------

void CPhysicsObject::SetPosition(float x, float y) {
    body->SetTransform(b2Vec2(x, y), body->GetAngle());
    body->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees) {
    body->SetTransform(body->GetPosition(), static_cast<float>(Physics_DegreesToRadians(degrees)));
    body->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    const bool moving = vx * vx + vy * vy > 0.0f;
    if (moving && body->GetType() == b2_staticBody) body->SetType(b2_kinematicBody);
    if (body->GetType() != b2_staticBody) {
        if (moving) body->SetAwake(true);
        body->SetLinearVelocity(b2Vec2(vx, vy));
    }
    body->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond) {
    if (body->GetType() != b2_staticBody) {
        const float w = static_cast<float>(Physics_DegreesToRadians(degreesPerSecond));
        if (w * w > 0.0f) body->SetAwake(true);
        body->SetAngularVelocity(w);
    }
    body->SetAwake(true);
}

void CPhysicsObject::ApplyForce(float x, float y, float fx, float fy) {
    if (body->GetType() != b2_dynamicBody) return;
    body->ApplyForce(b2Vec2(fx, fy), b2Vec2(x, y), true);
}

void CPhysicsObject::ApplyImpulse(float x, float y, float ix, float iy) {
    if (body->GetType() != b2_dynamicBody) return;
    body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(x, y), true);
}

void CPhysicsObject::ApplyLocalForce(float x, float y, float fx, float fy) {
    if (body->GetType() != b2_dynamicBody) return;
    body->ApplyForce(body->GetWorldVector(b2Vec2(fx, fy)), body->GetWorldPoint(b2Vec2(x, y)), true);
}

void CPhysicsObject::ApplyLocalImpulse(float x, float y, float ix, float iy) {
    if (body->GetType() != b2_dynamicBody) return;
    body->ApplyLinearImpulse(body->GetWorldVector(b2Vec2(ix, iy)), body->GetWorldPoint(b2Vec2(x, y)), true);
}

void CPhysicsObject::ApplyTorque(float torque) {
    if (body->GetType() != b2_dynamicBody) return;
    body->ApplyTorque(torque, true);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse) {
    if (body->GetType() != b2_dynamicBody) return;
    body->ApplyAngularImpulse(impulse, true);
}

bool CPhysicsObject::SetMassProperties(float mass, float centreX, float centreY, float inertia) {
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    if (body->GetType() == b2_dynamicBody && !PhysicsCheck_MassData(data, body->IsFixedRotation())) return false;
    body->SetMassData(&data);
    return true;
}

bool CPhysicsObject::SetFixedRotation(bool on) {
    if (!PhysicsCheck_BodyMass(PhysicsMass_Parts(body), body->GetType(), on)) return false;
    body->SetFixedRotation(on);
    return true;
}

// ---- fixtures ----------------------------------------------------------------------------------------------

int32_t CPhysicsObject::AddFixture(b2Fixture* fixture, b2Fixture* twin) {
    const int32_t number = fixtureCounter++;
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
    for (const b2Fixture* g = body->GetFixtureList(); g != nullptr; g = g->GetNext())
        parts.push_back({g->GetShape(), g == f ? value : g->GetDensity()});
    if (!PhysicsCheck_BodyMass(parts, body->GetType(), body->IsFixedRotation())) return false;
    f->SetDensity(value);
    auto twin = twins.find(number);
    if (twin != twins.end()) twin->second->SetDensity(value);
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
    for (const b2Fixture* g = body->GetFixtureList(); g != nullptr; g = g->GetNext())
        if (g != f && g != twin) parts.push_back({g->GetShape(), g->GetDensity()});
    if (!PhysicsCheck_BodyMass(parts, body->GetType(), body->IsFixedRotation())) return false;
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

void CPhysicsObject::ForgetFixture(const b2Fixture* fixture) {
    for (auto it = fixtures.begin(); it != fixtures.end(); ++it) {
        if (it->second == fixture) {
            twins.erase(it->first);
            fixtures.erase(it);
            return;
        }
    }
    for (auto it = twins.begin(); it != twins.end(); ++it) {
        if (it->second == fixture) {
            twins.erase(it);
            return;
        }
    }
}
