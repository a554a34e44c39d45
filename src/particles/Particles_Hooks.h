// What a higher folder gives particles at run time. app/ fills every entry at start-up
// (Main_InstallLayerHooks, from Main_InstallProcessWiring). Until the layer entries are all set,
// no room has layers that could hold an element: systems are then made without one, exactly as
// without room layers, and the room drawing pass reaches them through the depth queries.
#pragma once

#include <cstdint>

class CRunningRoom;
struct RoomLayerRef;

// The layer system's particle-system elements.
struct ParticleLayerElements {
    // A new particle-system element recording `system`, added to `layer` of `room`: its element
    // id, or -1 (the element given back to its pool) when it cannot be added.
    int32_t (*addToLayer)(CRunningRoom* room, const RoomLayerRef& layer, int32_t system);
    // The same on the room's layer at `depth`, a dynamic layer being made there when none exists.
    int32_t (*addAtDepth)(CRunningRoom* room, int32_t depth, int32_t system);
    // Removes the element with that id from its layer (an emptied dynamic layer goes too); an
    // unknown id or a null room does nothing.
    void (*remove)(CRunningRoom* room, int32_t element);
};

struct ParticlesHooks {
    ParticleLayerElements layers;
};

namespace particles_hooks_detail {
// The one table, read through Particles_Hooks() (inline: some entries are read on hot paths).
inline constinit ParticlesHooks g_table{};
} // namespace particles_hooks_detail

inline const ParticlesHooks& Particles_Hooks() {
    return particles_hooks_detail::g_table;
}
void Particles_SetHooks(const ParticlesHooks& hooks);
