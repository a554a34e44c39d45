/*
 * Runs a room's physics world. Construction hooks the contact listener, destruction listener,
 * contact filter and debug drawer into the Box2D world, and the destructor unhooks them before the
 * world is freed. Each frame, Update steps paths, saves body positions, runs capped library
 * substeps with a particle step after each, clears forces once, copies body positions back to
 * instances and performs Collision events from the contacts recorded during the steps. While those
 * events run, current_ holds the record being reported, and the point and normal queries read it
 * only for the two instances it names.
 */
#include "physics/PhysicsWorld_Class.h"

#include "physics/PhysicsDebug_Render.h"
#include "physics/PhysicsJoint_Class.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/Physics_Adapter.h"
#include "physics/Physics_Units.h"
#include "world/Event_Dispatch.h"
#include "world/Frame_Diagnostics.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"

#include <algorithm>
#include <cmath>

namespace {

// This is true only when the fixture's body has a physics object that knows the fixture as a
// chain's twin.
bool IsChainTwin(const b2Fixture* fixture) {
    const CPhysicsObject* object = Physics_ObjectOf(Physics_InstanceOf(fixture->GetBody()));
    return object != nullptr && object->IsTwin(fixture);
}

b2Fixture* ChainOf(b2Fixture* fixture) {
    const CPhysicsObject* object = Physics_ObjectOf(Physics_InstanceOf(fixture->GetBody()));
    // A twin maps to its chain; any other fixture, or one on a body without a physics object, maps
    // to itself.
    b2Fixture* known = object != nullptr ? object->ChainOf(fixture) : fixture;
    return known != nullptr ? known : fixture;
}

} // namespace

// Records the contacts the library reports while it steps: a sensor's when it begins (sensors
// are never solved), every solved pair's after each solve.
//
// A chain is two library fixtures, the chain and its twin facing the other way; a contact with
// either is a contact with the chain, recorded under the chain. A sensor's overlap with a twin is
// its overlap with the chain, child by child, and begins with it: only the chain's is recorded,
// so that one contact raises one Collision event on each side.
class CPhysicsWorld::Listener final : public b2ContactListener {
public:
    explicit Listener(CPhysicsWorld* world) : world_(world) {}
    // Sensor contacts are recorded when they begin, since they are never solved; solid pairs wait
    // for PostSolve.
    void BeginContact(b2Contact* contact) override {
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        if (!a->IsSensor() && !b->IsSensor()) return;
        // A twin's begin is dropped, and the chain's own begin for the same sensor records the
        // overlap.
        if (IsChainTwin(a) || IsChainTwin(b)) return;
        world_->AddContact(contact);
    }
    // This runs for each solved contact on each library step, so a pair touching across several
    // substeps reaches AddContact each time. Twins are mapped to their chain there.
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override { world_->AddContact(contact); }

private:
    CPhysicsWorld* world_;
};

// What the library destroys by itself (the joints and fixtures of a body it destroys) and the
// groups our particle system lets go: the records that name them are dropped.
class CPhysicsWorld::Destruction final : public b2DestructionListener, public IPhysicsParticleGroupListener {
public:
    explicit Destruction(CPhysicsWorld* world) : world_(world) {}
    // For joints the library destroys together with a body, the records naming them are dropped.
    void SayGoodbye(b2Joint* joint) override { PhysicsJoint_Forget(joint); }
    void SayGoodbye(b2Fixture* fixture) override {
        // Contact records naming the fixture are cleared first, then the owning object forgets it.
        world_->ForgetFixture(fixture);
        if (CPhysicsObject* object = Physics_ObjectOf(Physics_InstanceOf(fixture->GetBody())))
            object->ForgetFixture(fixture);
    }
    void GroupDestroyed(PhysicsParticleGroup* group) override { world_->GroupDestroyed(group); }

private:
    CPhysicsWorld* world_;
};

CPhysicsWorld::CPhysicsWorld(float scale, int32_t updateSpeed)
    : world_(std::make_unique<b2World>(b2Vec2(0.0f, 10.0f))), updateSpeed_(updateSpeed), scale_(scale) {
    Init();
}

std::unique_ptr<CPhysicsWorld> CPhysicsWorld::CopyOf(const CPhysicsWorld& other) {
    // Only settings are copied; bodies, joints, contacts, categories and particles start empty in
    // the copy.
    auto copy = std::make_unique<CPhysicsWorld>(other.scale_, other.updateSpeed_);
    copy->iterations_ = other.iterations_;
    copy->world_->SetGravity(other.world_->GetGravity());
    return copy;
}

void CPhysicsWorld::Init() {
    paused_ = false;
    hasCurrent_ = false;
    groupSlots_.clear();
    // The library keeps raw pointers to these, so they live in this world's members and are
    // unhooked in the destructor before being freed.
    listener_ = std::make_unique<Listener>(this);
    destruction_ = std::make_unique<Destruction>(this);
    filter_ = std::make_unique<CRunnerContactFilter>();
    world_->SetContactListener(listener_.get());
    world_->SetDestructionListener(destruction_.get());
    world_->SetContactFilter(filter_.get());
    // Forces applied before a frame act on every library step of it: they are cleared once, after
    // the last one.
    world_->SetAutoClearForces(false);
    // Every category slot is set free again: owner -1, no bits, no mask.
    for (PhysicsCollisionCategory& category : categories_) category = PhysicsCollisionCategory{};
    debugRender_ = std::make_unique<CPhysicsDebugRender>(this);
    world_->SetDebugDraw(debugRender_.get());
    particles_.SetGroupListener(destruction_.get());
}

CPhysicsWorld::~CPhysicsWorld() {
    groupSlots_.clear();
    // The listener is unhooked before it is freed, so nothing calls into it during teardown.
    world_->SetContactListener(nullptr);
    listener_.reset();
    // Every instance whose body lies here loses its physics, whichever room it is in, and no
    // record is left naming a joint of this world.
    DestroyInstanceBodies();
    PhysicsJoint_ForgetWorld(this);
    world_->SetDestructionListener(nullptr);
    world_->SetDebugDraw(nullptr);
    world_.reset();
    debugRender_.reset();
}

// ---- stepping ------------------------------------------------------------------------------------------

void CPhysicsWorld::SetGravity(float x, float y) {
    world_->SetGravity(b2Vec2(x, y));
    // Zero gravity wakes nothing; a non-zero gravity wakes sleeping dynamic bodies, which would
    // otherwise stay asleep and not move.
    if (x == 0.0f && y == 0.0f) return;
    for (b2Body* body = world_->GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody && !body->IsAwake()) body->SetAwake(true);
    }
}

void CPhysicsWorld::Update(int32_t stepsPerSecond, bool anyPath) {
    FrameProfileScope profile(PROFILE_PHYSICS_WORLD_UPDATE);
    // A zero or negative room speed skips the whole frame, paths included.
    if (stepsPerSecond <= 0) return;
    // Paths move even while the world is paused.
    if (anyPath) StepPaths();
    if (paused_) return;
    StorePreviousPositions();
    // remaining counts the library steps still owed this frame. Example: update speed 60 at room
    // speed 30 gives two steps of 1/60 s. Update speed 50 at room speed 30 gives 1/50 s, then
    // 0.667/50 s. Update speed 30 at room speed 60 gives one step of 1/60 s.
    const float dt = 1.0f / static_cast<float>(updateSpeed_);
    float remaining = static_cast<float>(updateSpeed_) / static_cast<float>(stepsPerSecond);
    const int32_t iterations = std::clamp(iterations_, 0, PHYSICS_MAX_ITERATIONS);
    for (int32_t steps = 0; remaining > 0.0f && steps < PHYSICS_MAX_SUBSTEPS; ++steps) {
        const float step = remaining > 1.0f ? dt : remaining * dt;
        // Velocity and position iterations both use the clamped count.
        world_->Step(step, iterations, iterations);
        // This runs after each step, so a body left without finite values cannot feed the next
        // step.
        RestoreLostBodies();
        particles_.Step(world_.get(), step);
        remaining -= 1.0f;
    }
    // Auto-clearing is off, so forces applied before the frame acted on every substep; they are
    // cleared once here.
    world_->ClearForces();
    for (b2Body* body = world_->GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (CPhysicsObject* object = Physics_ObjectOf(Physics_InstanceOf(body))) object->ForgetForces();
    }
    // Instances are moved before the events, so Collision event code sees the positions after the
    // step.
    UpdateInstancesFromBodies();
    DispatchCollisionEvents();
}

void CPhysicsWorld::RestoreLostBodies() {
    for (b2Body* body = world_->GetBodyList(); body != nullptr; body = body->GetNext()) {
        const b2Vec2& v = body->GetLinearVelocity();
        if (body->GetPosition().IsValid() && std::isfinite(body->GetAngle()) && v.IsValid() &&
            std::isfinite(body->GetAngularVelocity()))
            continue;
        const CPhysicsObject* object = Physics_ObjectOf(Physics_InstanceOf(body));
        // The body goes back to the position saved at the start of the frame. It goes to the
        // origin when it has no object or the saved value is not finite. The angle becomes 0
        // either way.
        const b2Vec2 back = object != nullptr ? b2Vec2(object->previousX, object->previousY) : b2Vec2(0.0f, 0.0f);
        body->SetTransform(back.IsValid() ? back : b2Vec2(0.0f, 0.0f), 0.0f);
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
    }
}

void CPhysicsWorld::StepPaths() {
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return;
    for (CInstance* instance = room->active.first; instance != nullptr;) {
        // The next instance is read first, because the path event runs code that may change this
        // instance's links.
        CInstance* next = instance->next;
        if (instance->path_index >= 0) {
            // A true return from StepPath performs event 7, subtype 8, with the instance as both
            // self and other.
            if (instance->StepPath()) Event_Perform(instance, instance, 7, 8);
            CPhysicsObject* object = Physics_ObjectOf(instance);
            // Bodies that are not dynamic follow the path, with pixels times scale_ giving metres;
            // dynamic bodies keep the library's motion.
            if (object != nullptr && object->body->GetType() != b2_dynamicBody)
                object->SetPosition(instance->x * scale_, instance->y * scale_);
        }
        instance = next;
    }
}

void CPhysicsWorld::StorePreviousPositions() {
    for (b2Body* body = world_->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CPhysicsObject* object = Physics_ObjectOf(Physics_InstanceOf(body));
        if (object == nullptr) continue;
        // These values are in metres, as the body holds them, and RestoreLostBodies reads them
        // back.
        object->previousX = body->GetPosition().x;
        object->previousY = body->GetPosition().y;
    }
}

void CPhysicsWorld::UpdateInstancesFromBodies() {
    for (b2Body* body = world_->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* instance = Physics_InstanceOf(body);
        CPhysicsObject* object = Physics_ObjectOf(instance);
        if (object == nullptr) continue;
        const float a = body->GetAngle();
        float ox = object->offsetX, oy = object->offsetY;
        // This is the same rotation as in CreateBody, by the body's current angle, so an offset
        // instance turns around its body.
        if (ox != 0.0f || oy != 0.0f) {
            const float c = std::cos(a), s = std::sin(a);
            const float rx = ox * c - oy * s;
            const float ry = ox * s + oy * c;
            ox = rx;
            oy = ry;
        }
        // Metres divided by scale_ give pixels, plus the rotated offset: the reverse of
        // CreateBody's placement.
        instance->x = body->GetPosition().x / scale_ + ox;
        instance->y = body->GetPosition().y / scale_ + oy;
        // Radians are negated back to the room's degrees, so -pi/2 gives 90.
        instance->SetImageAngle(static_cast<float>(Physics_RadiansToDegrees(-a)));
        instance->MarkMoved();
    }
}

void CPhysicsWorld::DispatchCollisionEvents() {
    PhysicsContactRecord record;
    while (contacts_.Pop(&record)) {
        // When a fixture of the record has been destroyed since it was filed, that fixture is
        // cleared, and the record is skipped.
        if (record.fixtureA == nullptr || record.fixtureB == nullptr) continue;
        CInstance* a = Physics_InstanceOf(record.fixtureA->GetBody());
        CInstance* b = Physics_InstanceOf(record.fixtureB->GetBody());
        if (a == nullptr || b == nullptr) continue;
        current_ = record;
        hasCurrent_ = true;
        // Event 4 runs with the other instance's object index as subtype, once for each side, so
        // one contact raises the event on both instances.
        Event_Perform(a, b, 4, b->object_index);
        Event_Perform(b, a, 4, a->object_index);
        hasCurrent_ = false;
    }
}

// ---- contacts -------------------------------------------------------------------------------------------

void CPhysicsWorld::AddContact(b2Contact* contact) {
    contacts_.Add(contact, ChainOf(contact->GetFixtureA()), ChainOf(contact->GetFixtureB()));
}

void CPhysicsWorld::ForgetFixture(const b2Fixture* fixture) {
    contacts_.ForgetFixture(fixture);
    // Event code may destroy a fixture of the contact being reported; the queries then return
    // nothing for it.
    if (current_.fixtureA == fixture) current_.fixtureA = nullptr;
    if (current_.fixtureB == fixture) current_.fixtureB = nullptr;
}

const PhysicsContactRecord* CPhysicsWorld::CurrentFor(const CInstance* instance) const {
    // Outside DispatchCollisionEvents, or after a fixture of the contact was destroyed, no record
    // is returned.
    if (!hasCurrent_ || current_.fixtureA == nullptr || current_.fixtureB == nullptr || instance == nullptr)
        return nullptr;
    // Only the two instances of the contact may read it.
    if (Physics_InstanceOf(current_.fixtureA->GetBody()) != instance &&
        Physics_InstanceOf(current_.fixtureB->GetBody()) != instance)
        return nullptr;
    return &current_;
}

int32_t CPhysicsWorld::GetCollisionPointCount(const CInstance* instance) const {
    const PhysicsContactRecord* record = CurrentFor(instance);
    if (record == nullptr) return 0;
    int32_t count = 0;
    for (int32_t m = 0; m < record->manifoldCount; ++m) count += record->manifolds[m].pointCount;
    return count;
}

bool CPhysicsWorld::FindPoint(const CInstance* instance, int32_t index, int32_t* manifold, int32_t* point) const {
    const PhysicsContactRecord* record = CurrentFor(instance);
    if (record == nullptr || index < 0) return false;
    int32_t before = 0;
    // Example: with manifolds of 2 and 1 points, index 1 gives (0, 1), index 2 gives (1, 0) and
    // index 3 gives false.
    for (int32_t m = 0; m < record->manifoldCount; ++m) {
        const int32_t total = before + record->manifolds[m].pointCount;
        if (total > index) {
            *manifold = m;
            *point = index - before;
            return true;
        }
        before = total;
    }
    return false;
}

bool CPhysicsWorld::GetCollisionPoint(const CInstance* instance, int32_t index, float* x, float* y) const {
    int32_t m = 0, p = 0;
    if (!FindPoint(instance, index, &m, &p)) return false;
    const PhysicsWorldManifold& world = current_.world[m];
    *x = (p == 0 ? world.point0X : world.point1X) / scale_;
    *y = (p == 0 ? world.point0Y : world.point1Y) / scale_;
    return true;
}

bool CPhysicsWorld::GetCollisionNormal(const CInstance* instance, int32_t index, float* x, float* y) const {
    int32_t m = 0, p = 0;
    if (!FindPoint(instance, index, &m, &p)) return false;
    *x = current_.world[m].normalX;
    *y = current_.world[m].normalY;
    return true;
}

CPhysicsWorld* Physics_CurrentWorld() {
    CRunningRoom* room = Room_Current();
    // This is null when no room is running or the room has no world.
    return room != nullptr ? room->physics_world : nullptr;
}
