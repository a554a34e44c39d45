// Following an instance: the step that a room view (version-1 mode) and a camera share. The
// area keeps the followed instance at least `border` away from its edges (or centred when the
// borders leave no room), stays inside the room where it fits and moves at most `speed` per
// update (a negative speed is no limit).
#pragma once

#include <cstdint>

class CInstance;

struct FollowArea {
    float x, y, width, height;
    float border_x, border_y;
    float speed_x, speed_y;
};

// The instance a target names: an instance id (100000 or more) that is live and active, or the
// first live, active instance of an object index; null when there is none (or target < 0).
CInstance* View_FindFollowed(int32_t target);

// Moves the area's x and y to follow `instance` in a room of room_width x room_height.
void View_Follow(FollowArea* area, CInstance* instance, int32_t room_width, int32_t room_height);
