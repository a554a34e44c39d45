/*
 * Collects the contacts reported during a physics step and hands them out again, last one first.
 * Add merges a contact into the record of its fixture pair or opens a new one, and Pop removes
 * records from the end. The count marks how many slots of the vector are in use; slots beyond it
 * keep old data until Add overwrites them.
 */
#include "physics/PhysicsContactStack.h"

#include "core/Console_Output.h"

namespace {

PhysicsWorldManifold ToWorldManifold(const b2WorldManifold& world) {
    return {world.normal.x, world.normal.y, world.points[0].x, world.points[0].y, world.points[1].x, world.points[1].y};
}

} // namespace

PhysicsContactStack::PhysicsContactStack() : records_(10) {}

void PhysicsContactStack::Add(b2Contact* contact, b2Fixture* a, b2Fixture* b) {
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    const b2Manifold& manifold = *contact->GetManifold();
    for (int32_t i = 0; i < count_; ++i) {
        PhysicsContactRecord& record = records_[static_cast<size_t>(i)];
        // The pair may arrive in either order; the record keeps the order of its first contact.
        if ((record.fixtureA == a && record.fixtureB == b) || (record.fixtureA == b && record.fixtureB == a)) {
            AddManifold(record, manifold, world);
            return;
        }
    }
    // Growing may move the records, so the reference below is taken only afterwards.
    if (count_ == Capacity()) records_.resize(records_.size() + 10);
    PhysicsContactRecord& record = records_[static_cast<size_t>(count_++)];
    record.manifoldCount = 1;
    record.fixtureA = a;
    record.fixtureB = b;
    record.manifolds[0] = manifold;
    record.world[0] = ToWorldManifold(world);
}

void PhysicsContactStack::AddManifold(PhysicsContactRecord& record, const b2Manifold& manifold,
                                      const b2WorldManifold& world) {
    if (record.manifoldCount >= PHYSICS_CONTACT_MANIFOLDS) {
        g_DebugConsole->Output("WARNING: Too many manifolds in collision\n");
        return;
    }
    record.manifolds[record.manifoldCount] = manifold;
    record.world[record.manifoldCount] = ToWorldManifold(world);
    ++record.manifoldCount;
}

bool PhysicsContactStack::Pop(PhysicsContactRecord* out) {
    if (count_ == 0) return false;
    *out = records_[static_cast<size_t>(--count_)];
    return true;
}

// The records stay on the stack with a null fixture, so whoever pops them must check for null.
void PhysicsContactStack::ForgetFixture(const b2Fixture* fixture) {
    for (int32_t i = 0; i < count_; ++i) {
        PhysicsContactRecord& record = records_[static_cast<size_t>(i)];
        if (record.fixtureA == fixture) record.fixtureA = nullptr;
        if (record.fixtureB == fixture) record.fixtureB = nullptr;
    }
}
