/*
 * Gives rooms their physics worlds and instances their bodies, and computes a digest of a world's
 * state. Physics_InstallRoomHooks puts the functions that create, copy, rebuild and destroy into
 * the world layer's hook table, and rooms and instances reach them from there. A body can be made
 * only once the room has its world, which the room holds as a plain pointer that
 * Physics_DestroyWorld frees. Making a body goes through a short-lived fixture that takes its
 * shape and settings from the object, with the shape scaled by the instance.
 */
#include "physics/Physics_Instance.h"

#include "core/Error_Runtime.h"
#include "core/Support_Timer.h"
#include "physics/PhysicsFixture_Class.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "resources/Sprite_Main.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/World_Hooks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* NameOf(const CObject* object) {
    return object != nullptr ? Object_Name(object->Index()) : "<undefined>";
}

// The format must hold exactly one %s, which takes the name; text beyond 511 characters is cut
// off.
void ReportDisplay(const char* format, const char* name) {
    char message[512];
    std::snprintf(message, sizeof message, format, name);
    Error_Display(message, false);
}

// FNV-1a over the bytes of the state.
class StateHash {
public:
    // Hashes the raw bytes, so T must have no padding, and 0.0 and -0.0 give different digests
    // although they compare equal.
    template <typename T>
    void Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char byte : bytes) {
            hash_ ^= byte;
            hash_ *= 1099511628211ull;
        }
    }
    uint64_t Result() const { return hash_; }

private:
    uint64_t hash_ = 1469598103934665603ull;
};

} // namespace

int32_t Physics_StepRate(int32_t roomSpeed) {
    if (Instance_Version2Mode()) return static_cast<int32_t>(Run_GameSpeedTimer().GetFPS());
    return roomSpeed;
}

CPhysicsWorld* Physics_CreateRoomWorld(const CRoom& settings) {
    // The negated test lets NaN, infinity, zero and negative scales all end here. The room then
    // has no world, and Physics_CreateInstanceBody and Physics_StepRoom do nothing for it.
    if (!(std::isfinite(settings.pixels_to_metres) && settings.pixels_to_metres > 0.0f)) return nullptr;
    auto* world = new CPhysicsWorld(settings.pixels_to_metres, Physics_StepRate(settings.speed));
    world->SetGravity(static_cast<float>(settings.gravity_x), static_cast<float>(settings.gravity_y));
    return world;
}

CPhysicsWorld* Physics_CopyWorld(const CPhysicsWorld* source) {
    // release() hands the copy to the caller, who frees it with Physics_DestroyWorld.
    return source != nullptr ? CPhysicsWorld::CopyOf(*source).release() : nullptr;
}

void Physics_DestroyWorld(CPhysicsWorld* world) {
    delete world;
}

void Physics_CreateInstanceBody(CRunningRoom* room, CInstance* instance) {
    if (room == nullptr || room->physics_world == nullptr || instance == nullptr) return;
    const CObject* object = Object_Lookup(instance->object_index);
    if (object == nullptr || !object->uses_physics || !Sprite_Exists(instance->sprite_index)) return;
    CPhysicsWorld* world = room->physics_world;
    const float k = world->Scale();
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    const int32_t id = fixture->Id();
    const std::vector<float>& points = object->points;
    const int32_t pointCount = static_cast<int32_t>(points.size() / 2);
    float offsetX = 0.0f, offsetY = 0.0f;
    bool made = true;
    if (object->shape == 0) {
        if (pointCount < 2) {
            // Without its centre and its edge point there is no circle to make.
            ReportDisplay("Corrupt shape data for %s\n", NameOf(object));
            made = false;
        } else {
            float scale = instance->image_xscale;
            // Scales that differ by less than 0.0001 count as equal. With 2 and 1.5 the object is
            // reported, but the circle is still made, at scale 1.
            if (!(std::fabs(instance->image_xscale - instance->image_yscale) < 0.0001f)) {
                ReportDisplay("Image scale for physics object using circle collision should not vary across axes: %s\n",
                              NameOf(object));
                scale = 1.0f;
            }
            // The offset stays in pixels while the radius goes to metres. With scale 2, k 0.1, a
            // centre of (8, 8) and a third number of 16, the offset is (-16, -16) and the radius
            // is 16 * 0.1 * 2 = 3.2.
            offsetX = -points[0] * scale;
            offsetY = -points[1] * scale;
            fixture->SetCircleShape(points[2] * k * scale);
        }
    } else {
        fixture->SetPolygonShape();
        const float sx = instance->image_xscale, sy = instance->image_yscale;
        // Mirroring on one axis turns the winding of the outline round, so the points are then
        // added last to first, which restores it. With scales (-1, 1) the points A, B, C go in as
        // C, B, A. With (-1, -1) the product is positive and the order stays, since that is only a
        // half turn.
        const bool reversed = sx * sy < 0.0f;
        for (int32_t n = 0; n < pointCount; ++n) {
            const int32_t i = reversed ? pointCount - 1 - n : n;
            fixture->AddPoint(points[static_cast<size_t>(2 * i)] * k * sx,
                              points[static_cast<size_t>(2 * i + 1)] * k * sy);
        }
    }
    if (made) {
        fixture->linearDamping = object->linear_damping;
        fixture->angularDamping = object->angular_damping;
        fixture->def.isSensor = object->sensor;
        // Keeps the low 16 bits and reads them as signed: a group of -1 masks to 65535 and comes
        // out as -1 again. The sign matters to Box2D, where fixtures sharing a negative group do
        // not collide with each other.
        fixture->def.filter.groupIndex = static_cast<int16_t>(object->group & 0xFFFF);
        fixture->def.density = object->density;
        fixture->def.restitution = object->restitution;
        fixture->def.friction = object->friction;
        fixture->awake = object->awake;
        if (object->kinematic) fixture->kinematic = true;
        world->CreateBody(fixture, instance, offsetX, offsetY);
    }
    // Reached also when the shape was refused, so the temporary fixture goes on both paths.
    PhysicsFixture_Delete(id);
}

void Physics_DestroyInstanceBody(CInstance* instance) {
    CPhysicsObject* object = Physics_ObjectOf(instance);
    if (object == nullptr) return;
    // The body leaves the world it belongs to, whichever room is current. The instance's pointer
    // is cleared afterwards so that it does not keep the address of a destroyed object.
    object->world->DestroyBody(object);
    instance->physics_object = nullptr;
}

void Physics_RebuildInstanceBody(CInstance* instance) {
    // The old body goes first, even when no new one can follow: in a room without a world, or with
    // an object that does not use physics, the instance ends up with none.
    Physics_DestroyInstanceBody(instance);
    CRunningRoom* room = Room_Current();
    if (room != nullptr && room->physics_world != nullptr) Physics_CreateInstanceBody(room, instance);
}

void Physics_InstallRoomHooks() {
    RoomPhysicsHooks hooks;
    hooks.createWorld = Physics_CreateRoomWorld;
    hooks.copyWorld = Physics_CopyWorld;
    hooks.destroyWorld = Physics_DestroyWorld;
    hooks.createBody = Physics_CreateInstanceBody;
    hooks.rebuildBody = Physics_RebuildInstanceBody;
    hooks.destroyBody = Physics_DestroyInstanceBody;
    // The table is copied, changed in one member and handed back whole, so the hooks installed for
    // other purposes are carried over.
    WorldHooks world = World_Hooks();
    world.rooms.physics = hooks;
    World_SetHooks(world);
}

bool Physics_StepRoom(CRunningRoom* room, double stepsPerSecond, bool anyPath) {
    if (room == nullptr || room->physics_world == nullptr) return false;
    // Converting a double outside the range of int32_t is undefined, so the rate is clamped before
    // the cast, and one that is not finite becomes 0. For example, 59.94 gives 59 and 1e12 gives
    // INT32_MAX.
    const double rate = std::isfinite(stepsPerSecond) ? std::trunc(stepsPerSecond) : 0.0;
    const int32_t steps =
        rate > 2147483647.0 ? INT32_MAX : (rate < -2147483648.0 ? INT32_MIN : static_cast<int32_t>(rate));
    room->physics_world->Update(steps, anyPath);
    return true;
}

uint64_t Physics_StateHash() {
    const CPhysicsWorld* world = Physics_CurrentWorld();
    return world != nullptr ? Physics_WorldStateHash(*world) : 0;
}

uint64_t Physics_WorldStateHash(const CPhysicsWorld& physics) {
    const CPhysicsWorld* world = &physics;
    StateHash hash;
    // Bodies are hashed in list order, so equal bodies held in another order give another digest.
    for (const b2Body* body = world->World()->GetBodyList(); body != nullptr; body = body->GetNext()) {
        hash.Add(body->GetPosition().x);
        hash.Add(body->GetPosition().y);
        hash.Add(body->GetAngle());
        hash.Add(body->GetLinearVelocity().x);
        hash.Add(body->GetLinearVelocity().y);
        hash.Add(body->GetAngularVelocity());
        hash.Add(body->IsAwake());
    }
    const CPhysicsParticleSystem& particles = world->Particles();
    hash.Add(particles.Count());
    for (int32_t i = 0; i < particles.Count(); ++i) {
        hash.Add(particles.Flags(i));
        hash.Add(particles.Position(i).x);
        hash.Add(particles.Position(i).y);
        hash.Add(particles.Velocity(i).x);
        hash.Add(particles.Velocity(i).y);
        hash.Add(particles.Category(i));
    }
    for (const auto& group : particles.Groups()) {
        hash.Add(group->first);
        hash.Add(group->count);
        hash.Add(group->groupFlags);
        hash.Add(group->position.x);
        hash.Add(group->position.y);
        hash.Add(group->angle);
    }
    return hash.Result();
}
