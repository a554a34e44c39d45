/*
 * Keeps one system's particles in parallel arrays, one entry per particle index, and keeps each
 * group's particles in one contiguous run. Deletion has two phases: DestroyParticle only sets the
 * zombie flag and anyZombie_, and RemoveZombies later compacts the arrays. Reorder is the one
 * place that permutes every array, renumbers the springs and rebuilds each group's first and count
 * from groupOf_. JoinGroups and RemoveZombies both build an order of surviving indices and hand it
 * to Reorder. The group queries read the run from first for count.
 */
#include "physics/PhysicsParticle_System.h"

#include <algorithm>
#include <cmath>

CPhysicsParticleSystem::CPhysicsParticleSystem() = default;
CPhysicsParticleSystem::~CPhysicsParticleSystem() = default;

// ---- particles ---------------------------------------------------------------------------------------

int32_t CPhysicsParticleSystem::AddParticle(const PhysicsParticleDef& def, PhysicsParticleGroup* group) {
    const int32_t count = Count();
    // A maxCount of zero or less leaves only the cap as the limit.
    if (count >= PHYSICS_PARTICLE_CAP || (maxCount > 0 && count >= maxCount)) return -1;
    // Every array grows by one entry so that all of them stay the length Count() reads from
    // flags_.
    flags_.push_back(def.flags);
    positions_.push_back(def.position);
    velocities_.push_back(def.velocity);
    colours_.push_back({def.colour[0], def.colour[1], def.colour[2], def.colour[3]});
    categories_.push_back(def.category);
    groupOf_.push_back(group);
    // A def that is already a zombie still marks the system, so the next RemoveZombies compacts it
    // away.
    if ((def.flags & PHYSICS_PARTICLE_ZOMBIE) != 0) anyZombie_ = true;
    return count;
}

int32_t CPhysicsParticleSystem::CreateParticle(const PhysicsParticleDef& def) {
    return AddParticle(def, nullptr);
}

void CPhysicsParticleSystem::DestroyParticle(int32_t index) {
    if (index < 0 || index >= Count()) return;
    // The index stays valid until RemoveZombies, so callers may keep using it for the rest of the
    // step.
    flags_[static_cast<size_t>(index)] |= PHYSICS_PARTICLE_ZOMBIE;
    anyZombie_ = true;
}

int32_t CPhysicsParticleSystem::DestroyParticlesInShape(const b2Shape& shape, const b2Transform& transform) {
    int32_t destroyed = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        // Skipping zombies keeps particles that were already deleted out of the returned count.
        if ((flags_[static_cast<size_t>(i)] & PHYSICS_PARTICLE_ZOMBIE) != 0) continue;
        if (shape.TestPoint(transform, positions_[static_cast<size_t>(i)])) {
            DestroyParticle(i);
            ++destroyed;
        }
    }
    return destroyed;
}

void CPhysicsParticleSystem::SetFlags(int32_t index, uint32_t flags) {
    if (index < 0 || index >= Count()) return;
    uint32_t& kept = flags_[static_cast<size_t>(index)];
    // Only the zombie bit survives from the old flags: a zombie given flags 0 stays a zombie, and
    // passing the zombie bit in flags deletes the particle.
    kept = flags | (kept & PHYSICS_PARTICLE_ZOMBIE);
    if ((kept & PHYSICS_PARTICLE_ZOMBIE) != 0) anyZombie_ = true;
}

// ---- order -------------------------------------------------------------------------------------------

void CPhysicsParticleSystem::Reorder(const std::vector<int32_t>& order) {
    const size_t before = flags_.size();
    // Builds a new array with order.size() entries, so any index left out of order is dropped.
    // Every entry must be below the old count.
    auto apply = [&order](auto& values) {
        std::remove_reference_t<decltype(values)> moved;
        moved.reserve(order.size());
        for (int32_t from : order) moved.push_back(values[static_cast<size_t>(from)]);
        values.swap(moved);
    };
    apply(flags_);
    apply(positions_);
    apply(velocities_);
    apply(colours_);
    apply(categories_);
    apply(groupOf_);
    // Springs follow their particles; a spring whose particle is gone goes too.
    std::vector<int32_t> newIndex(before, -1);
    // Maps each old index to its new one, with -1 for dropped particles. For example, order {0,2}
    // with three particles gives {0,-1,1}, so spring (0,2) becomes (0,1) and spring (1,2) goes.
    for (size_t k = 0; k < order.size(); ++k) newIndex[static_cast<size_t>(order[k])] = static_cast<int32_t>(k);
    std::vector<SpringPair> kept;
    kept.reserve(springs_.size());
    for (const SpringPair& spring : springs_) {
        const int32_t a = newIndex[static_cast<size_t>(spring.a)];
        const int32_t b = newIndex[static_cast<size_t>(spring.b)];
        if (a >= 0 && b >= 0) kept.push_back({a, b, spring.rest});
    }
    springs_.swap(kept);
    // Groups: each keeps its run, now at the place of its first particle.
    for (const auto& group : groups_) group->count = 0;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        PhysicsParticleGroup* group = groupOf_[static_cast<size_t>(i)];
        if (group == nullptr) continue;
        group->first = i;
        ++group->count;
    }
}

void CPhysicsParticleSystem::RemoveZombies() {
    if (anyZombie_) {
        anyZombie_ = false;
        std::vector<int32_t> order;
        order.reserve(flags_.size());
        // Local places of the particles that stay, group by group.
        for (const auto& group : groups_) {
            std::vector<b2Vec2> local;
            for (int32_t k = 0; k < group->count; ++k) {
                const int32_t index = group->first + k;
                if ((flags_[static_cast<size_t>(index)] & PHYSICS_PARTICLE_ZOMBIE) == 0 &&
                    static_cast<size_t>(k) < group->local.size())
                    local.push_back(group->local[static_cast<size_t>(k)]);
            }
            group->local.swap(local);
        }
        for (int32_t i = 0; i < Count(); ++i)
            if ((flags_[static_cast<size_t>(i)] & PHYSICS_PARTICLE_ZOMBIE) == 0) order.push_back(i);
        // Reorder runs only when at least one particle was actually removed.
        if (static_cast<int32_t>(order.size()) != Count()) Reorder(order);
    }
    // Empty groups made to go by themselves go now.
    for (size_t g = 0; g < groups_.size();) {
        PhysicsParticleGroup* group = groups_[g].get();
        if (group->count == 0 && group->destroyAutomatically) {
            // notify is true here, so the listener hears only of groups removed automatically.
            DestroyGroup(group, true);
            continue;
        }
        ++g;
    }
}

// ---- groups ------------------------------------------------------------------------------------------

void CPhysicsParticleSystem::JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b) {
    // Both groups must belong to this system.
    if (a == nullptr || b == nullptr || a == b || !Owns(a) || !Owns(b)) return;
    // b's particles follow a's; everything else keeps its order.
    std::vector<int32_t> order;
    order.reserve(flags_.size());
    for (int32_t i = 0; i < Count(); ++i) {
        PhysicsParticleGroup* owner = groupOf_[static_cast<size_t>(i)];
        if (owner == b) continue;
        order.push_back(i);
        // b's run is inserted straight after a's last particle. For example, a at 0..1 and b at
        // 4..5 give the order 0,1,4,5,2,3.
        if (owner == a && i == a->first + a->count - 1) {
            for (int32_t k = 0; k < b->count; ++k) order.push_back(b->first + k);
        }
    }
    // When a is empty, the loop above never reached a's last particle and so never added b's run.
    if (a->count == 0) {
        // An empty a has no run to follow: b's particles go where a's would have started.
        order.clear();
        for (int32_t i = 0; i < Count(); ++i)
            if (groupOf_[static_cast<size_t>(i)] != b) order.push_back(i);
        const auto at = std::min<size_t>(static_cast<size_t>(a->first), order.size());
        std::vector<int32_t> moved;
        for (int32_t k = 0; k < b->count; ++k) moved.push_back(b->first + k);
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
    }
    // b's particles join a's frame where they stand now.
    const b2Transform frame(a->position, b2Rot(a->angle));
    for (int32_t k = 0; k < b->count; ++k) {
        a->local.push_back(b2MulT(frame, positions_[static_cast<size_t>(b->first + k)]));
        groupOf_[static_cast<size_t>(b->first + k)] = a;
    }
    a->groupFlags |= b->groupFlags;
    // Setting groupOf_ to a above makes Reorder count these particles in a, and b is left with
    // none.
    b->count = 0;
    Reorder(order);
    // Passing false keeps the listener silent, because this destroy was asked for by the caller.
    DestroyGroup(b, false);
}

void CPhysicsParticleSystem::DestroyGroupParticles(PhysicsParticleGroup* group) {
    if (group == nullptr || !Owns(group)) return;
    // The group itself stays until RemoveZombies finds it empty, and only if destroyAutomatically
    // is set.
    for (int32_t k = 0; k < group->count; ++k) DestroyParticle(group->first + k);
}

void CPhysicsParticleSystem::DestroyGroup(PhysicsParticleGroup* group, bool notify) {
    // Back-pointers are cleared before the unique_ptr frees the group, and the listener is called
    // while the pointer is still valid.
    for (size_t i = 0; i < groupOf_.size(); ++i)
        if (groupOf_[i] == group) groupOf_[i] = nullptr;
    if (notify && listener_ != nullptr) listener_->GroupDestroyed(group);
    auto found = std::find_if(groups_.begin(), groups_.end(), [group](const auto& g) { return g.get() == group; });
    if (found != groups_.end()) groups_.erase(found);
}

bool CPhysicsParticleSystem::Owns(const PhysicsParticleGroup* group) const {
    return std::any_of(groups_.begin(), groups_.end(), [group](const auto& g) { return g.get() == group; });
}

// ---- group queries -------------------------------------------------------------------------------------

float CPhysicsParticleSystem::GroupMass(const PhysicsParticleGroup& group) const {
    // Every particle has the same mass, so the group's mass is that mass times its count.
    return ParticleMass() * static_cast<float>(group.count);
}

b2Vec2 CPhysicsParticleSystem::GroupCentre(const PhysicsParticleGroup& group) const {
    b2Vec2 sum(0.0f, 0.0f);
    // An empty group returns the zero vector instead of dividing by zero.
    if (group.count == 0) return sum;
    for (int32_t k = 0; k < group.count; ++k) sum += positions_[static_cast<size_t>(group.first + k)];
    return (1.0f / static_cast<float>(group.count)) * sum;
}

b2Vec2 CPhysicsParticleSystem::GroupLinearVelocity(const PhysicsParticleGroup& group) const {
    b2Vec2 sum(0.0f, 0.0f);
    if (group.count == 0) return sum;
    for (int32_t k = 0; k < group.count; ++k) sum += velocities_[static_cast<size_t>(group.first + k)];
    return (1.0f / static_cast<float>(group.count)) * sum;
}

// Taken about the group's centre; an empty group gives 0.
float CPhysicsParticleSystem::GroupInertia(const PhysicsParticleGroup& group) const {
    const b2Vec2 centre = GroupCentre(group);
    float sum = 0.0f;
    for (int32_t k = 0; k < group.count; ++k)
        sum += (positions_[static_cast<size_t>(group.first + k)] - centre).LengthSquared();
    return ParticleMass() * sum;
}

// Returns the sum of r cross relative velocity divided by the sum of r squared. For example,
// particles at (1,0) and (-1,0) with velocities (0,1) and (0,-1) give a moment of 2 and a spread
// of 2, so the result is 1.
float CPhysicsParticleSystem::GroupAngularVelocity(const PhysicsParticleGroup& group) const {
    const b2Vec2 centre = GroupCentre(group);
    const b2Vec2 velocity = GroupLinearVelocity(group);
    float moment = 0.0f, spread = 0.0f;
    for (int32_t k = 0; k < group.count; ++k) {
        const b2Vec2 r = positions_[static_cast<size_t>(group.first + k)] - centre;
        moment += b2Cross(r, velocities_[static_cast<size_t>(group.first + k)] - velocity);
        spread += r.LengthSquared();
    }
    // The spread is zero for a single particle or for particles that all coincide, so the result
    // is then 0.
    return spread > 0.0f ? moment / spread : 0.0f;
}
