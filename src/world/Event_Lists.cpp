/*
 * Derives from the object table which objects answer which event, so that a walk for one event can
 * take a ready list instead of searching every object. ObjectLists_Build fills the index lists per
 * type and sub, then records colliding objects as pairs. The getters return references to the
 * shared tables, so a rebuild or ObjectLists_Free changes what a caller already holds, and a loop
 * over a list must not trigger either.
 */
#include "world/Event_Lists.h"

#include "world/Object_Table.h"

#include <algorithm>

namespace {

std::vector<int32_t> s_lists[EVENT_TYPE_COUNT][EVENT_SUB_COUNT];
std::vector<CollisionPair> s_pairs;
std::vector<CollisionPair> s_allPairs;
const std::vector<int32_t> kEmpty;

// The subs each type is built for; types 4 (pairs instead), 11 and 12 are never listed.
struct TypeRange {
    int type;
    // Inclusive: 12 builds subs 0 to 12.
    int last_sub;
};
constexpr TypeRange kBuiltTypes[] = {
    {EVENT_CREATE, 0},     {EVENT_DESTROY, 0},      {EVENT_ALARM, 12},    {EVENT_STEP, 16},
    {EVENT_KEYBOARD, 128}, {EVENT_MOUSE, 128},      {EVENT_OTHER, 128},   {EVENT_DRAW, 0},
    {EVENT_KEYPRESS, 128}, {EVENT_KEYRELEASE, 128}, {EVENT_GESTURE, 128}, {EVENT_PRE_CREATE, 0},
};

void ClearType(int type) {
    for (std::vector<int32_t>& list : s_lists[type]) list.clear();
}

} // namespace

const std::vector<int32_t>& ObjectLists_Get(int type, int sub) {
    if (type < 0 || type >= EVENT_TYPE_COUNT || sub < 0 || sub >= EVENT_SUB_COUNT) return kEmpty;
    return s_lists[type][sub];
}

const std::vector<CollisionPair>& ObjectLists_CollisionPairs() {
    return s_pairs;
}

const std::vector<CollisionPair>& ObjectLists_AllCollisionPairs() {
    return s_allPairs;
}

void ObjectLists_BuildType(int type, int last_sub) {
    if (type < 0 || type >= EVENT_TYPE_COUNT) return;
    ClearType(type);
    // The clamp keeps sub inside the second dimension of s_lists; a negative last_sub skips the
    // loop and leaves the type empty.
    last_sub = std::min(last_sub, EVENT_SUB_COUNT - 1);
    const int32_t count = Object_Count();
    for (int sub = 0; sub <= last_sub; ++sub) {
        for (int32_t index = 0; index < count; ++index) {
            const CObject* object = Object_Lookup(index);
            if (object != nullptr && object->FindEvent(type, sub) != nullptr) s_lists[type][sub].push_back(index);
        }
    }
}

void ObjectLists_BuildCollisions(bool spatial_index) {
    s_pairs.clear();
    s_allPairs.clear();
    const int32_t count = Object_Count();
    bool any_without_physics = false;
    for (int32_t index = 0; index < count; ++index) {
        const CObject* object = Object_Lookup(index);
        if (object != nullptr && !object->uses_physics) any_without_physics = true;
    }
    // s_pairs is left empty when the spatial index is on and at least one object does without
    // physics; if all objects use physics, it is filled even with the index on.
    const bool flags_only = any_without_physics && spatial_index;
    for (int32_t i = 0; i < count; ++i) {
        CObject* object = Object_Lookup(i);
        if (object == nullptr) continue;
        for (int32_t j = 0; j < count; ++j) {
            if (object->FindEvent(EVENT_COLLISION, j) == nullptr) continue;
            CObject* other = Object_Lookup(j);
            object->flags |= OBJECT_COLLISION_EVENTS;
            if (other != nullptr) other->flags |= OBJECT_COLLISION_EVENTS;
            // A pair is held once, whichever side has the event. If 2 and 5 each handle the other,
            // i = 2 stores {2, 5}, and the later i = 5, j = 2 gives the same low 2 and high 5 and
            // is dropped. If only 5 has the event, the pair is stored as {5, 2}.
            const int32_t low = std::min(i, j), high = std::max(i, j);
            const bool held = std::any_of(s_allPairs.begin(), s_allPairs.end(), [&](const CollisionPair& pair) {
                return pair.first_index == low && pair.second_index == high;
            });
            if (held) continue;
            s_allPairs.push_back({i, j, object, other, true});
            if (!flags_only) s_pairs.push_back({i, j, object, other, true});
        }
    }
}

void ObjectLists_Build(bool spatial_index) {
    for (const TypeRange& range : kBuiltTypes) ObjectLists_BuildType(range.type, range.last_sub);
    ClearType(EVENT_COLLISION);
    ObjectLists_BuildCollisions(spatial_index);
}

void ObjectLists_Free() {
    for (auto& type : s_lists) {
        for (std::vector<int32_t>& list : type) {
            list.clear();
            // clear alone keeps the capacity; this asks for the memory back.
            list.shrink_to_fit();
        }
    }
    s_pairs.clear();
    s_pairs.shrink_to_fit();
    s_allPairs.clear();
    s_allPairs.shrink_to_fit();
}
