// A hash of the world's state, for determinism checks: two runs that step alike hash alike frame
// by frame. It covers every active instance of the current room (object, position, speeds,
// direction, sprite, image and alarms, and the id when asked), the first global variables by
// slot (arrays element by element) and the random generator's whole state.
#pragma once

#include "world/World_Hooks.h"

#include <cstdint>

struct WorldHashParts {
    // Instance ids depend on how many instances the run made before: a replay reached through
    // other menus than its recording has other ids for the same world. Without ids the alarms
    // are left out too, as the game keeps instance ids in them.
    bool instanceIds = true;
    // Global slots 0 to globalSlots - 1 are hashed (0: none).
    int32_t globalSlots = 0;
};

uint64_t World_Hash(const WorldHashParts& parts);
