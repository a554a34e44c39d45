// The physics world in the program: a room's world made from its settings, instance bodies made
// from their objects' physics settings, and the hooks rooms and instances call (`rooms.physics`
// of world/World_Hooks.h).
#pragma once

#include <cstdint>

class CInstance;
class CPhysicsWorld;
class CRoom;
class CRunningRoom;

// The steps per second a new world takes: the game's frame rate (truncated) in version-2 mode,
// else the room's speed.
int32_t Physics_StepRate(int32_t roomSpeed);
// The world of a room whose physics is on, with its scale, step rate and gravity.
CPhysicsWorld* Physics_CreateRoomWorld(const CRoom& settings);
CPhysicsWorld* Physics_CopyWorld(const CPhysicsWorld* source);
void Physics_DestroyWorld(CPhysicsWorld* world);
// The instance's body from its object's physics settings: only for an object that uses physics,
// an instance whose sprite exists, and a room with a world. A temporary fixture definition carries
// the settings and is deleted afterwards.
void Physics_CreateInstanceBody(CRunningRoom* room, CInstance* instance);
// The body is destroyed; the instance's (new) object makes it again in the current room.
void Physics_RebuildInstanceBody(CInstance* instance);
void Physics_DestroyInstanceBody(CInstance* instance);
// Installs the room and instance hooks above.
void Physics_InstallRoomHooks();

// The step's hook: steps the room's world (false when it has none).
bool Physics_StepRoom(CRunningRoom* room, double stepsPerSecond, bool anyPath);

// A digest of every body and particle of the current room's world (0 without one), bit for bit.
uint64_t Physics_StateHash();
uint64_t Physics_WorldStateHash(const CPhysicsWorld& world);
