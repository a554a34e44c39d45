// The garbage pass of script-object mode: script objects may refer to each other in cycles,
// which reference counting alone cannot free, so once per step a mark-and-sweep pass over the
// object registry frees every object nothing reachable refers to.
#pragma once

#include <cstdint>

class ZOObjectBase;

// Roots outside the runtime core, given by their owners. Each marks the objects it holds.
struct VMGarbageRoots {
    // The current room's active and deactivated instances, and the instances that run layer
    // and camera scripts.
    void (*markInstances)(uint8_t* marks, int32_t length);
    // Every data-structure container (maps, lists, stacks, queues, grids, priority queues, in
    // that order), under the lock that guards them.
    void (*markContainers)(uint8_t* marks, int32_t length);
};
// (Core's hooks give them, `vm.garbageRoots`, and the library's own, `scriptObjects.markLibraryRoots`.)

// With script-object mode off: false, and nothing is allocated. With null: frees every
// unreachable object and gives false. With an object: frees nothing and gives whether that
// object is unreachable. Instances are never freed here: their lifetime is the instance
// lists'.
bool VM_CollectGarbage(ZOObjectBase* object);

// Whether a built-in variable belongs to the game rather than to an instance.
bool Variable_IsGlobalBuiltIn(const char* name);
