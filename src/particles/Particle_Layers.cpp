/*
 * Keeps the room's particle-system elements in step with the records in the system table.
 * ParticleLayer_PlaceNew runs before a record exists, so it answers through a placement; the other
 * operations edit the record directly. An element id of -1 marks a system that has no element yet,
 * and ParticleSystem_AttachToRoomLayers picks those up at room start. The helpers call the element
 * operations unchecked, so callers test ParticleLayer_InUse first.
 */
#include "particles/Particle_Layers.h"

#include "particles/Particle_System.h"
#include "particles/Particles_Hooks.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"

#include <cstdint>

namespace {

const ParticleLayerElements& Elements() {
    return Particles_Hooks().layers;
}

// Layers sit at whole depths: the depth is truncated toward zero.
int32_t AddAtDepth(CRunningRoom* room, float depth, int32_t system) {
    return room != nullptr ? Elements().addAtDepth(room, Particle_TruncateToInt(depth), system) : -1;
}

} // namespace

bool ParticleLayer_InUse() {
    return Run_GameInfo().version2 && Elements().addToLayer != nullptr && Elements().addAtDepth != nullptr &&
           Elements().remove != nullptr;
}

bool ParticleLayer_PlaceNew(int32_t system, int32_t layerId, ParticleLayerPlacement* placement) {
    *placement = ParticleLayerPlacement{};
    CRunningRoom* current = Room_Current();
    if (layerId == -1) {
        // Without a current room the element waits for the next room start.
        placement->element = AddAtDepth(current, 0, system);
        return true;
    }
    CRunningRoom* target = Room_GetTargetRoom();
    RoomLayerRef layer;
    if (target == nullptr || !Room_FindLayerById(target, layerId, &layer)) return false;
    // The layer exists but in a room that is not current: the placement keeps depth 0, and the
    // caller still records the layer id for a later room start.
    if (target != current) {
        placement->element = AddAtDepth(current, 0, system);
        return true;
    }
    placement->element = Elements().addToLayer(target, layer, system);
    placement->depth = layer.depth;
    // Only here does an element of -1 mean failure; the branches above succeed with it.
    return placement->element != -1;
}

void ParticleLayer_RemoveElement(ParticleSystem& system) {
    if (system.layerElement != -1 && Room_Current() != nullptr) Elements().remove(Room_Current(), system.layerElement);
    system.layerElement = -1;
}

void ParticleLayer_MoveToDepth(int32_t index, ParticleSystem& system) {
    ParticleLayer_RemoveElement(system);
    system.layerElement = AddAtDepth(Room_Current(), system.depth, index);
    // Forgetting the layer makes the next room start place the system by depth again.
    system.layerId = -1;
}

int32_t ParticleSystem_GetLayer(int32_t index) {
    const ParticleSystem* system = ParticleSystem_Get(index);
    return system != nullptr && ParticleLayer_InUse() ? system->layerId : -1;
}

void ParticleSystem_SetLayer(int32_t index, int32_t layerId) {
    ParticleSystem* system = ParticleSystem_Get(index);
    if (system == nullptr || !ParticleLayer_InUse()) return;
    ParticleLayer_RemoveElement(*system);
    // Stored before the lookup and kept even if no layer matches, so a later room start can try
    // it.
    system->layerId = layerId;
    CRunningRoom* target = Room_GetTargetRoom();
    if (target == nullptr) return; // it waits without an element for the next room start
    CRunningRoom* current = Room_Current();
    RoomLayerRef layer;
    if (target == current && Room_FindLayerById(target, layerId, &layer)) {
        system->layerElement = Elements().addToLayer(target, layer, index);
    } else {
        system->layerElement = AddAtDepth(current, system->depth, index);
    }
}

void ParticleSystem_AttachToRoomLayers() {
    if (!ParticleLayer_InUse()) return;
    CRunningRoom* current = Room_Current();
    if (current == nullptr) return;
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
        ParticleSystem* system = ParticleSystem_Get(i);
        if (system == nullptr || system->layerElement != -1) continue;
        RoomLayerRef layer;
        if (system->layerId != -1 && Room_FindLayerById(current, system->layerId, &layer)) {
            system->layerElement = Elements().addToLayer(current, layer, i);
        }
        // Covers a system with no layer id, a layer this room lacks, and a layer that gave no
        // element.
        if (system->layerElement == -1) system->layerElement = AddAtDepth(current, system->depth, i);
    }
}

void ParticleSystem_DetachFromRoomLayers() {
    if (!ParticleLayer_InUse()) return;
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
        ParticleSystem* system = ParticleSystem_Get(i);
        if (system == nullptr) continue;
        // The layer id survives, so the next attach can use it. Destroying inside the loop is fine
        // because the table keeps its length.
        ParticleLayer_RemoveElement(*system);
        if (system->destroyAtRoomEnd) ParticleSystem_Destroy(i);
    }
}
