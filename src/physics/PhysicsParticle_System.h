// Our own physics particles: the particle arrays of one world, its groups and the solver that
// steps them after each library step (PhysicsParticle_Rules.h has the rules and numbers).
//
// Particles are addressed by index. A group's particles are always contiguous, from its first
// index for its count. A deleted particle keeps its index, with the zombie flag, until the next
// step removes it; the ones after it then shift down. Positions and velocities are metres and
// metres per second.
#pragma once

#include "physics/PhysicsParticle_Rules.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

struct PhysicsParticleGroup {
    int32_t first = 0;
    int32_t count = 0;
    uint32_t groupFlags = 0;
    float strength = 1.0f;
    // The group's frame: where its shape was placed, and (rigid groups) where it went since.
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    bool destroyAutomatically = true;
    // Each particle's place in the group's frame (particle first + i at local[i]).
    std::vector<b2Vec2> local;
};

struct PhysicsParticleDef {
    uint32_t flags = 0;
    b2Vec2 position{0.0f, 0.0f};
    b2Vec2 velocity{0.0f, 0.0f};
    uint8_t colour[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    int32_t category = 0;
};

struct PhysicsParticleGroupDef {
    uint32_t particleFlags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
    uint8_t colour[4] = {0, 0, 0, 0};
    float strength = 1.0f;
    bool destroyAutomatically = true;
    int32_t category = 0;
};

// Told when the system destroys an empty group by itself.
class IPhysicsParticleGroupListener {
public:
    virtual void GroupDestroyed(PhysicsParticleGroup* group) = 0;

protected:
    ~IPhysicsParticleGroupListener() = default;
};

struct PhysicsParticleColour {
    uint8_t r, g, b, a;
};

class CPhysicsParticleSystem {
public:
    CPhysicsParticleSystem();
    ~CPhysicsParticleSystem();
    CPhysicsParticleSystem(const CPhysicsParticleSystem&) = delete;
    CPhysicsParticleSystem& operator=(const CPhysicsParticleSystem&) = delete;

    void SetGroupListener(IPhysicsParticleGroupListener* listener) { listener_ = listener; }

    // ---- settings -------------------------------------------------------------------------------
    float radius = PHYSICS_PARTICLE_RADIUS;
    float density = PHYSICS_PARTICLE_DENSITY;
    float damping = PHYSICS_PARTICLE_DAMPING;
    float gravityScale = PHYSICS_PARTICLE_GRAVITY_SCALE;
    int32_t maxCount = PHYSICS_PARTICLE_MAX_COUNT;
    // Filling a group's shape gives up after looking at this many grid rows and points that made
    // no particle.
    int64_t fillMissLimit = PHYSICS_FILL_MISS_LIMIT;
    float Diameter() const { return 2.0f * radius; }
    float Pitch() const { return PHYSICS_PARTICLE_PITCH * Diameter(); }
    float ParticleMass() const { return density * Pitch() * Pitch(); }

    // ---- particles ------------------------------------------------------------------------------
    int32_t Count() const { return static_cast<int32_t>(flags_.size()); }
    // The new particle's index, or -1 at the maximum count or the cap.
    int32_t CreateParticle(const PhysicsParticleDef& def);
    // Marks the particle deleted (zombie); the next step removes it.
    void DestroyParticle(int32_t index);
    // Deletes every particle whose centre lies in the shape placed by the transform; how many.
    int32_t DestroyParticlesInShape(const b2Shape& shape, const b2Transform& transform);
    // Replaces the flags; a deleted particle stays deleted.
    void SetFlags(int32_t index, uint32_t flags);

    uint32_t Flags(int32_t index) const { return flags_[static_cast<size_t>(index)]; }
    const b2Vec2& Position(int32_t index) const { return positions_[static_cast<size_t>(index)]; }
    const b2Vec2& Velocity(int32_t index) const { return velocities_[static_cast<size_t>(index)]; }
    const PhysicsParticleColour& Colour(int32_t index) const { return colours_[static_cast<size_t>(index)]; }
    int32_t Category(int32_t index) const { return categories_[static_cast<size_t>(index)]; }
    PhysicsParticleGroup* GroupOf(int32_t index) const { return groupOf_[static_cast<size_t>(index)]; }
    void SetPosition(int32_t index, const b2Vec2& p) { positions_[static_cast<size_t>(index)] = p; }
    void SetVelocity(int32_t index, const b2Vec2& v) { velocities_[static_cast<size_t>(index)] = v; }

    // ---- groups ---------------------------------------------------------------------------------
    // A group whose particles fill the shape, placed by the group's position and angle, on a square
    // grid of the pitch (in the shape's own frame), up to the cap or the maximum count; each moves
    // with the group's velocity and spin.
    PhysicsParticleGroup* CreateGroup(const PhysicsParticleGroupDef& def, const b2Shape& shape);
    // Group b's particles move to just after a's and become a's; b is destroyed. Joining a group
    // with itself does nothing.
    void JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b);
    // Deletes every particle of the group (the group goes when the next step finds it empty).
    void DestroyGroupParticles(PhysicsParticleGroup* group);
    bool Owns(const PhysicsParticleGroup* group) const;
    const std::vector<std::unique_ptr<PhysicsParticleGroup>>& Groups() const { return groups_; }

    float GroupMass(const PhysicsParticleGroup& group) const;
    float GroupInertia(const PhysicsParticleGroup& group) const;
    b2Vec2 GroupCentre(const PhysicsParticleGroup& group) const;
    b2Vec2 GroupLinearVelocity(const PhysicsParticleGroup& group) const;
    float GroupAngularVelocity(const PhysicsParticleGroup& group) const;

    // ---- the solver (PhysicsParticle_Solver.cpp) ------------------------------------------------------
    // One step of `dt` seconds after a library step of the world (null: no fixtures, no gravity).
    void Step(b2World* world, float dt);
    // Removes the deleted particles, and the empty groups that go by themselves.
    void RemoveZombies();

    // Pairs of spring particles and the distance they keep.
    struct SpringPair {
        int32_t a, b;
        float rest;
    };
    const std::vector<SpringPair>& Springs() const { return springs_; }
    // What making the last group cost: the grid rows and points its filling looked at, and the
    // pairs of particles its spring search measured.
    struct GroupWork {
        int64_t fillSteps = 0;
        int64_t springVisits = 0;
    };
    const GroupWork& LastGroupWork() const { return groupWork_; }

private:
    struct Contact {
        int32_t a, b;
        float weight;
        b2Vec2 normal; // from a to b
    };
    int32_t AddParticle(const PhysicsParticleDef& def, PhysicsParticleGroup* group);
    // The new group's particles on the grid of its shape, and the springs between neighbours
    // (PhysicsParticle_Fill.cpp).
    void FillGroup(PhysicsParticleGroup& group, const PhysicsParticleGroupDef& def, const b2Shape& shape);
    void AddSprings(const PhysicsParticleGroup& group);
    // Puts particle `order[k]` at index k in every array (and renumbers the springs).
    void Reorder(const std::vector<int32_t>& order);
    void DestroyGroup(PhysicsParticleGroup* group, bool notify);
    void FindContacts();
    void ApplyPairForces(float dt);
    void ApplySprings(float dt);
    void ApplyElastic(float dt);
    void MakeRigidVelocities();
    // Speeds stay below a diameter a step.
    void LimitVelocities(float dt);
    void Separate(int32_t passes);
    // Wall particles are discs of the radius that paths of other particles stop at; particles of a
    // solid group are discs of the pitch for particles of other groups.
    void CollideWithBarriers(const std::vector<b2Vec2>& before);
    // Stops every particle at the fixtures near it (paths that cross them, discs that overlap them)
    // and notes the particles that touch or nearly touch one.
    void CollideWithFixtures(b2World* world, const std::vector<b2Vec2>& before);
    // One particle against one fixture child: true when it touches or nearly touches it.
    bool ResolveFixture(int32_t i, b2Fixture* fixture, int32_t child, const b2Vec2& from, bool sweep);
    // The noted particles are put back out of their fixtures.
    void ProjectFixtureContacts();
    struct FixtureContact {
        int32_t particle;
        b2Fixture* fixture;
        int32_t child;
    };
    std::vector<FixtureContact> fixtureContacts_;
    void MatchRigidShapes(float dt);
    // The transform that best carries a group's local points onto its particles.
    void FitTransform(const PhysicsParticleGroup& group, b2Vec2* position, float* angle) const;

    std::vector<uint32_t> flags_;
    std::vector<b2Vec2> positions_;
    std::vector<b2Vec2> velocities_;
    std::vector<PhysicsParticleColour> colours_;
    std::vector<int32_t> categories_;
    std::vector<PhysicsParticleGroup*> groupOf_;
    std::vector<std::unique_ptr<PhysicsParticleGroup>> groups_;
    std::vector<SpringPair> springs_;
    std::vector<Contact> contacts_;
    IPhysicsParticleGroupListener* listener_ = nullptr;
    bool anyZombie_ = false;
    GroupWork groupWork_;
};
