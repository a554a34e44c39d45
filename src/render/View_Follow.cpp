/*
 * Moves a view so that it keeps an instance in sight. View_FindFollowed turns a target number into
 * a live instance, and View_Follow then shifts the area on each axis by itself through FollowAxis.
 */
#include "render/View_Follow.h"

#include "world/Collision_Instance.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"

#include <cmath>

namespace {

constexpr int32_t kFirstInstanceId = 100000;

bool TargetLive(const CInstance* instance) {
    return instance != nullptr && !instance->marked && !instance->deactivated;
}

// One axis: the border rule, the room clamp, then the speed limit against the old position.
float FollowAxis(float old, float target, float size, float border, float speed, int32_t room_size) {
    float position = old;
    // Borders that meet in the middle leave no free zone, so the target is centred. Otherwise,
    // with old 0, size 640, border 100 and target 700, the view moves to 160.
    if (2.0f * border >= size) {
        position = target - size / 2.0f;
    } else if (old > target - border) {
        position = target - border;
    } else if (target + border > old + size) {
        position = target + border - size;
    }
    if (position < 0.0f) position = 0.0f;
    // Runs after the clamp to 0, so a room of 500 under a view of 640 gives -140.
    if (position + size > static_cast<float>(room_size)) position = static_cast<float>(room_size) - size;
    // A negative speed means no limit; speed 8 would cut the move from 0 to 160 down to 8.
    if (speed >= 0.0f) {
        if (old > position && old - position > speed) position = old - speed;
        if (position > old && position - old > speed) position = old + speed;
    }
    return position;
}

} // namespace

CInstance* View_FindFollowed(int32_t target) {
    if (target < 0) return nullptr;
    // Numbers from here up name one instance; lower ones name an object, whose first live instance
    // is taken.
    if (target >= kFirstInstanceId) {
        CInstance* instance = CInstance::Find(target);
        return TargetLive(instance) ? instance : nullptr;
    }
    CObject* object = Object_Lookup(target);
    if (object == nullptr) return nullptr;
    for (CInstance* instance : object->Instances()) {
        if (TargetLive(instance)) return instance;
    }
    return nullptr;
}

void View_Follow(FollowArea* area, CInstance* instance, int32_t room_width, int32_t room_height) {
    if (instance->bbox_dirty) Collision_EnsureBox(instance);
    const float tx = std::floor(instance->x);
    const float ty = std::floor(instance->y);
    area->x = FollowAxis(area->x, tx, area->width, area->border_x, area->speed_x, room_width);
    area->y = FollowAxis(area->y, ty, area->height, area->border_y, area->speed_y, room_height);
}
