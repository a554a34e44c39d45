// Per-event object lists and the collision pair table.
//
// For every event type and sub-event the step stages walk only the objects that have or
// inherit a handler for it, in ascending object index. The lists are derived once from the
// handler lookup through parents (CObject::FindEvent) when the game starts, and again when the
// hierarchy or the handlers change; collisions use a table of object pairs instead.
#pragma once

#include "world/Object_Class.h"

#include <cstdint>
#include <vector>

constexpr int EVENT_SUB_COUNT = 256;

struct CollisionPair {
    int32_t first_index;
    int32_t second_index;
    CObject* first;
    CObject* second; // null when the second index names no object
    bool enabled;
};

// The object indices listed for (type, sub); empty outside 0..14 and 0..255.
const std::vector<int32_t>& ObjectLists_Get(int type, int sub);
const std::vector<CollisionPair>& ObjectLists_CollisionPairs();
// Every pair of objects one of which has (or inherits) a Collision event for the other, built in
// tree mode too: the physics world's collision categories come from it, and in tree mode the
// table above stays empty.
const std::vector<CollisionPair>& ObjectLists_AllCollisionPairs();

// Rebuilds every list, then the collision pairs. `spatial_index`: collisions go through the
// spatial index (the game option), so only the objects' collision-event flags are set.
void ObjectLists_Build(bool spatial_index);
// Lists the objects with a handler for each sub 0..last_sub of `type`; the type's other subs
// end up empty.
void ObjectLists_BuildType(int type, int last_sub);
void ObjectLists_BuildCollisions(bool spatial_index);
// Releases the lists' storage (shutdown); safe when nothing was built or called twice.
void ObjectLists_Free();
