// The seam between rooms and instances and the physics world that a room may own.
//
// A running room holds a pointer to its physics world (null without one); the physics subsystem
// owns what it points to and installs these hooks. The room asks for a world when it is made from
// a resource with physics on, or copied from a running room that has one, and gives it back when
// it is reset. Instances get their bodies as they join a room with a world, lose them when they
// are deleted, and have them rebuilt when they change object. Every hook may be null: nothing
// happens and no room has a world.
#pragma once

class CInstance;
class CPhysicsWorld;
class CRoom;
class CRunningRoom;

struct RoomPhysicsHooks {
    // The world of a room made from a resource whose physics is on (null: none).
    CPhysicsWorld* (*createWorld)(const CRoom& settings);
    // A new world with the settings of a running room's world (no bodies, joints or particles).
    CPhysicsWorld* (*copyWorld)(const CPhysicsWorld* source);
    // Destroys a world: the instances whose bodies it holds lose their physics first.
    void (*destroyWorld)(CPhysicsWorld* world);
    // Gives a new instance of `room` its body when its object uses physics.
    void (*createBody)(CRunningRoom* room, CInstance* instance);
    // The instance's object changed: its body is destroyed and made again for the new object.
    void (*rebuildBody)(CInstance* instance);
    // The instance is being deleted: its physics object goes with it.
    void (*destroyBody)(CInstance* instance);
};

// Installs the hooks (a copy is kept); Room_SetPhysicsHooks({}) removes them.
void Room_SetPhysicsHooks(const RoomPhysicsHooks& hooks);
const RoomPhysicsHooks& Room_PhysicsHooks();
