// The ids of the instances the collision tree finds in a box, in ascending order (the tree's
// own order depends on its shape).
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
