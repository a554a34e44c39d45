// The particle systems' side of room layers, used only in version-2 mode (room layers in use):
// each system is drawn through a particle-system element on a layer of the current room, which
// this code creates, moves and removes as systems are created, moved and cleared and as rooms
// start and end.
//
// The layer system installs the element operations (ParticleLayerElements). Until it does, no
// room has layers that could hold an element: systems are then made without one, exactly as
// without room layers, and the room drawing pass reaches them through the depth queries.
#pragma once

#include <cstdint>

class CRunningRoom;
struct ParticleSystem;
struct RoomLayerRef;

struct ParticleLayerElements {
    // A new particle-system element recording `system`, added to `layer` of `room`: its element
    // id, or -1 (the element given back to its pool) when it cannot be added.
    int32_t (*addToLayer)(CRunningRoom* room, const RoomLayerRef& layer, int32_t system) = nullptr;
    // The same on the room's layer at `depth`, a dynamic layer being made there when none exists.
    int32_t (*addAtDepth)(CRunningRoom* room, int32_t depth, int32_t system) = nullptr;
    // Removes the element with that id from its layer (an emptied dynamic layer goes too); an
    // unknown id or a null room does nothing.
    void (*remove)(CRunningRoom* room, int32_t element) = nullptr;
};
// Installs the operations; a default-made table removes them.
void Particle_SetLayerElements(const ParticleLayerElements& elements);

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
