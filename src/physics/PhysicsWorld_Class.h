// A room's physics world: one Box2D world with the room's scale (metres per pixel), its update
// speed and iterations, the contacts of the last step, the 32 collision categories its objects
// share, the pending particle group and the particle group slots, and our own particle system.
//
// Every frame the movement stage of a physics room calls Update instead of moving instances: the
// world steps the library (and the particles after each library step), moves every instance that
// has a body to where its body went, and turns the recorded contacts into Collision events.
// Collision events run after the library finished stepping, so their code may make and destroy
// bodies, fixtures and joints.
#pragma once

#include "physics/PhysicsContactStack.h"
#include "physics/PhysicsParticle_System.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;
class CPhysicsFixture;
class CPhysicsObject;
class CPhysicsDebugRender;
class CRunnerContactFilter;
class IBuffer;

constexpr int32_t PHYSICS_CATEGORY_COUNT = 32;
// Per frame at most this many library steps run, each with at most this many iterations: an
// update speed far above the room speed, or an iteration count from a script, cannot stall a frame.
constexpr int32_t PHYSICS_MAX_SUBSTEPS = 100;
constexpr int32_t PHYSICS_MAX_ITERATIONS = 100;

struct PhysicsCollisionCategory {
    int32_t owner = -1; // object index, -1 when free
    uint32_t bits = 0;
    uint32_t mask = 0;
};

// The particle group definition that physics_particle_group_begin fills and _end uses.
struct PhysicsPendingGroup {
    uint32_t particleFlags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0.0f, 0.0f}; // metres
    float angle = 0.0f;          // radians
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
    uint8_t colour[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    float strength = 1.0f;
    bool destroyAutomatically = true;
    int32_t category = 0;
    // The pending shape: none, a circle, a box or a polygon collecting up to 8 points.
    std::unique_ptr<b2Shape> shape;
    std::vector<b2Vec2> polygonPoints;
};

class CPhysicsWorld {
public:
    CPhysicsWorld(float scale, int32_t updateSpeed);
    // A world with another's iterations, update speed, scale and current gravity; nothing else.
    static std::unique_ptr<CPhysicsWorld> CopyOf(const CPhysicsWorld& other);
    ~CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    // ---- stepping ------------------------------------------------------------------------------
    // Gravity in metres per second squared; a non-zero one wakes every sleeping dynamic body.
    void SetGravity(float x, float y);
    // One frame: `stepsPerSecond` is the room speed (or the game's frame rate in version-2 mode);
    // `anyPath` says whether an instance of the room had a path at the start of the step.
    void Update(int32_t stepsPerSecond, bool anyPath);
    void StepPaths();
    void StorePreviousPositions();
    // A body whose state stopped being numbers (which the limits on what scripts give should never
    // let happen) goes back to where it was at the start of the frame, at rest.
    void RestoreLostBodies();
    void UpdateInstancesFromBodies();
    void DispatchCollisionEvents();

    // ---- contacts ------------------------------------------------------------------------------
    // Files the contact under the fixtures scripts know: a chain's twin stands for its chain.
    void AddContact(b2Contact* contact);
    // The contact whose Collision events are being performed, as instance `instance` asks.
    int32_t GetCollisionPointCount(const CInstance* instance) const;
    bool GetCollisionPoint(const CInstance* instance, int32_t index, float* x, float* y) const;
    bool GetCollisionNormal(const CInstance* instance, int32_t index, float* x, float* y) const;
    // A fixture about to be destroyed: no record (the current one included) names it any longer.
    void ForgetFixture(const b2Fixture* fixture);
    const PhysicsContactStack& Contacts() const { return contacts_; }

    // ---- bodies (PhysicsWorld_Bodies.cpp) --------------------------------------------------------
    // Makes the instance's body from the definition (or adds a fixture to the body it has);
    // the fixture number, or -1 when nothing was made. Offsets are pixels.
    int32_t CreateBody(CPhysicsFixture* definition, CInstance* instance, float offsetX, float offsetY);
    // Destroys a physics object's body (its joints and fixtures with it) and the object.
    void DestroyBody(CPhysicsObject* object);
    bool TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle);
    // The physics object of every instance whose body lies in this world is deleted.
    void DestroyInstanceBodies();
    int32_t GetCollisionCategory(int32_t objectIndex);
    int32_t FindCategoryOwner(int32_t objectIndex, int32_t partnerCount);
    int32_t AssignCollisionCategory(int32_t objectIndex);
    void RefreshCollisionFilters();
    const PhysicsCollisionCategory& Category(int32_t slot) const { return categories_[slot]; }

    // ---- joints (PhysicsJoint_Class.cpp) ----------------------------------------------------------
    int32_t CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float bx, float by,
                                bool collide);
    int32_t CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float bx, float by,
                            float maxLength, bool collide);
    int32_t CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lower, float upper,
                                bool limit, float maxTorque, float speed, bool motor, bool collide);
    int32_t CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                                 float lower, float upper, bool limit, float maxForce, float speed, bool motor,
                                 bool collide);
    int32_t CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float groundAx, float groundAy, float groundBx,
                              float groundBy, float localAx, float localAy, float localBx, float localBy, float ratio,
                              bool collide);
    int32_t CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                             bool motor, float maxTorque, float speed, float frequency, float dampingRatio,
                             bool collide);
    int32_t CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float referenceDegrees,
                            float frequency, float dampingRatio, bool collide);
    int32_t CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float maxForce, float maxTorque,
                                bool collide);
    int32_t CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, int32_t joint1, int32_t joint2, float ratio);
    bool DeleteJoint(int32_t id);
    void DeleteAllJoints();
    // Gear joints lean on the two joints they were made from: before either goes, they go.
    void DestroyGearsUsing(const b2Joint* joint);

    // ---- debug drawing (PhysicsDebug_Render.cpp) --------------------------------------------------
    void DrawDebug(uint32_t flags);

    // ---- particles (PhysicsWorld_Particles.cpp) -----------------------------------------------------
    int32_t CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour, float alpha,
                           int32_t category);
    void DeleteParticle(int32_t index);
    int32_t DeleteParticlesInCircle(float x, float y, float radius);
    int32_t DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight);
    int32_t DeleteParticlesInPolygon(const float* xy, int32_t count);
    void SetParticleFlags(int32_t index, uint32_t flags);
    void SetParticleCategoryFlags(int32_t category, uint32_t flags);
    void BeginParticleGroup(uint32_t particleFlags, uint32_t groupFlags, float x, float y, float angle, float vx,
                            float vy, float angularVelocity, int32_t colour, float alpha, float strength,
                            int32_t category);
    void SetParticleGroupCircle(float radius);
    void SetParticleGroupBox(float halfWidth, float halfHeight);
    void SetParticleGroupPolygon();
    void AddParticleGroupPoint(float x, float y);
    int32_t EndParticleGroup();
    void JoinParticleGroups(int32_t a, int32_t b);
    void DeleteParticleGroup(int32_t slot);
    void SetParticleGroupFlags(int32_t slot, uint32_t flags);
    uint32_t GetParticleGroupFlags(int32_t slot) const;
    int32_t GetParticleGroupCount(int32_t slot) const;
    float GetParticleGroupMass(int32_t slot) const;
    float GetParticleGroupInertia(int32_t slot) const;
    float GetParticleGroupCentreX(int32_t slot) const;
    float GetParticleGroupCentreY(int32_t slot) const;
    float GetParticleGroupVelX(int32_t slot) const;
    float GetParticleGroupVelY(int32_t slot) const;
    float GetParticleGroupAngularVelocity(int32_t slot) const;
    float GetParticleGroupX(int32_t slot) const;
    float GetParticleGroupY(int32_t slot) const;
    float GetParticleGroupAngle(int32_t slot) const;
    void GetParticleData(IBuffer* buffer, uint32_t dataFlags);
    void GetParticleDataParticle(int32_t index, IBuffer* buffer, uint32_t dataFlags);
    void GetParticleGroupData(int32_t slot, IBuffer* buffer, uint32_t dataFlags);
    void WriteParticleData(IBuffer* buffer, uint32_t dataFlags, int32_t first, int32_t end);
    void DrawParticles(uint32_t particleFlags, int32_t category, int32_t sprite, int32_t frame);
    void DrawParticlesExt(uint32_t particleFlags, int32_t category, int32_t sprite, int32_t frame, float xscale,
                          float yscale, float angle, int32_t colour, float alpha);
    int32_t AllocParticleGroupSlot();
    // The group in a slot, or null for a free slot or one outside the table.
    PhysicsParticleGroup* GroupAt(int32_t slot) const;
    int32_t GroupSlotCapacity() const { return static_cast<int32_t>(groupSlots_.size()); }
    const PhysicsPendingGroup& PendingGroup() const { return pending_; }
    CPhysicsParticleSystem& Particles() { return particles_; }
    const CPhysicsParticleSystem& Particles() const { return particles_; }

    // ---- settings ------------------------------------------------------------------------------------
    b2World* World() { return world_.get(); }
    const b2World* World() const { return world_.get(); }
    float Scale() const { return scale_; }
    void SetScale(float scale) { scale_ = scale; }
    int32_t UpdateSpeed() const { return updateSpeed_; }
    void SetUpdateSpeed(int32_t speed) { updateSpeed_ = speed; }
    int32_t Iterations() const { return iterations_; }
    void SetIterations(int32_t iterations) { iterations_ = iterations; }
    bool Paused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }

private:
    class Listener;
    class Destruction;
    void Init();
    // The record of the contact being reported, when `instance` owns one of its two bodies.
    const PhysicsContactRecord* CurrentFor(const CInstance* instance) const;
    bool FindPoint(const CInstance* instance, int32_t index, int32_t* manifold, int32_t* point) const;
    void GroupDestroyed(PhysicsParticleGroup* group);

    PhysicsContactStack contacts_;
    PhysicsContactRecord current_;
    bool hasCurrent_ = false;
    std::unique_ptr<b2World> world_;
    PhysicsPendingGroup pending_;
    std::vector<PhysicsParticleGroup*> groupSlots_;
    std::unique_ptr<CPhysicsDebugRender> debugRender_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<Destruction> destruction_;
    std::unique_ptr<CRunnerContactFilter> filter_;
    int32_t updateSpeed_ = 30;
    int32_t iterations_ = 10;
    float scale_ = 0.1f;
    bool paused_ = false;
    PhysicsCollisionCategory categories_[PHYSICS_CATEGORY_COUNT];
    CPhysicsParticleSystem particles_;
};

// The current room's world, or null.
CPhysicsWorld* Physics_CurrentWorld();
