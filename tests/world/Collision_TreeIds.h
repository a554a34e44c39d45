// The ids of the instances the collision tree finds in a box, in ascending order (the tree's
// own order depends on its shape), and tree mode for a test's scope.
#pragma once

#include "world/Collision_Instance.h"
#include "world/Instance_Class.h"

#include <algorithm>
#include <cstdint>
#include <vector>

inline std::vector<int32_t> CollisionTree_IdsIn(const Sprite_Rect& box) {
    std::vector<int32_t> ids;
    Collision_QueryTree(
        box,
        [](CInstance* instance, void* found) {
            static_cast<std::vector<int32_t>*>(found)->push_back(instance->id);
            return true;
        },
        &ids);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Tree mode for a test's scope: switched on when `on` (with the instances of `filed` put in a new
// tree when given), and off with the index thrown away at the end, whoever switched it on.
class CollisionTreeModeScope {
public:
    explicit CollisionTreeModeScope(bool on = true, const InstanceList* filed = nullptr) {
        if (on) Collision_SetTreeMode(true, false);
        if (filed != nullptr) Collision_RebuildTree(*filed);
    }
    ~CollisionTreeModeScope() {
        Collision_SetTreeMode(false, false);
        Collision_ResetIndex();
    }
    CollisionTreeModeScope(const CollisionTreeModeScope&) = delete;
    CollisionTreeModeScope& operator=(const CollisionTreeModeScope&) = delete;
};
