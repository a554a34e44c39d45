// The contacts of one physics step: one record per pair of touching fixtures, holding up to 8
// manifolds with their world manifolds (normal and two points, metres), filled while the library
// steps and emptied by the Collision events at the end of the frame.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

constexpr int32_t PHYSICS_CONTACT_MANIFOLDS = 8;

struct PhysicsWorldManifold {
    float normalX, normalY;
    float point0X, point0Y;
    float point1X, point1Y;
};

struct PhysicsContactRecord {
    int32_t manifoldCount = 0;
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
    b2Manifold manifolds[PHYSICS_CONTACT_MANIFOLDS];
    PhysicsWorldManifold world[PHYSICS_CONTACT_MANIFOLDS];
};

class PhysicsContactStack {
public:
    PhysicsContactStack();
    // Records a contact under the fixture pair (a, b) that scripts know it by (the contact's own
    // fixtures, or the chains their twins stand for): its manifold joins the record of that pair
    // (either order), or a new record is pushed.
    void Add(b2Contact* contact, b2Fixture* a, b2Fixture* b);
    // The ninth manifold of a pair is dropped with a warning on the debug console.
    void AddManifold(PhysicsContactRecord& record, const b2Manifold& manifold, const b2WorldManifold& world);
    // Takes the last record off (false when empty).
    bool Pop(PhysicsContactRecord* out);
    // Every record naming the fixture forgets it.
    void ForgetFixture(const b2Fixture* fixture);
    void Clear() { count_ = 0; }
    int32_t Count() const { return count_; }
    int32_t Capacity() const { return static_cast<int32_t>(records_.size()); }
    const PhysicsContactRecord& At(int32_t index) const { return records_[static_cast<size_t>(index)]; }

private:
    std::vector<PhysicsContactRecord> records_; // capacity, grown by 10 records
    int32_t count_ = 0;
};
