// The particle systems' side of room layers, used only in version-2 mode (room layers in use):
// each system is drawn through a particle-system element on a layer of the current room, which
// this code creates, moves and removes as systems are created, moved and cleared and as rooms
// start and end.
//
// The layer system's element operations are particles' hooks (Particles_Hooks().layers).
#pragma once

#include <cstdint>

class CRunningRoom;
struct ParticleSystem;
struct RoomLayerRef;

// Version-2 mode with the element operations installed.
bool ParticleLayer_InUse();

// Where a new system's element went: its id (-1 when it waits for the next room start) and the
// depth of the layer it went to.
struct ParticleLayerPlacement {
    int32_t element = -1;
    float depth = 0;
};
// The element of a system about to take index `system`: on the layer `layerId` of the target
// room, or at depth 0 of the current room for -1 (and for a layer of another room). False when
// the creation must fail: no target room, no such layer, or the layer refused the element.
bool ParticleLayer_PlaceNew(int32_t system, int32_t layerId, ParticleLayerPlacement* placement);
// Takes the system's element out of the current room; its element id becomes -1.
void ParticleLayer_RemoveElement(ParticleSystem& system);
// After a depth change: a new element at the depth (truncated) in the current room, layer id -1.
void ParticleLayer_MoveToDepth(int32_t index, ParticleSystem& system);

// The system's layer id; -1 for a missing system, without layers or when it has none.
int32_t ParticleSystem_GetLayer(int32_t system);
// Moves the system's element onto the layer with that id (of the target room).
void ParticleSystem_SetLayer(int32_t system, int32_t layerId);
// Room start: every system without an element gets one, on its layer when the room has it,
// else at its depth.
void ParticleSystem_AttachToRoomLayers();
// Room end: every element leaves the room; systems marked to be destroyed at room end go.
void ParticleSystem_DetachFromRoomLayers();
