// The current room, and the activation changes the instance built-ins make in it.
//
// Deactivation and activation set or clear an instance's deactivated flag at once and queue
// the instance on the pending activation list; the room's active and deactivated lists (and
// the objects' instance lists) follow when the step applies that list (CRunningRoom::UpdateActivation).
#pragma once

#include "resources/Sprite_Class.h"
#include "world/Room_Class.h"

#include <cstdint>

// The running room (null when none). Setting it also hands its lists to the instance module
// and installs the room's activation step.
CRunningRoom* Room_Current();
void Room_SetCurrent(CRunningRoom* room);

// A rectangle of the region built-ins: right = x + width and bottom = y + height, in single
// precision. A box touching the region's edge counts as inside it.
struct Room_Region {
    float left, top, right, bottom;
};
Room_Region Room_MakeRegion(float x, float y, float width, float height);
bool Room_BoxOutsideRegion(const Room_Region& region, const Sprite_Rect& box);

// Every live, active instance of the room is deactivated; with `not_me` a live `self` is then
// activated again.
void Room_DeactivateAll(CRunningRoom* room, CInstance* self, bool not_me);
// Every live, deactivated instance of the room is activated.
void Room_ActivateAll(CRunningRoom* room);
// Target -3 (all), an instance id (100000 and above) or an object index (with descendants).
void Room_DeactivateObject(CRunningRoom* room, int32_t target);
void Room_ActivateObject(CRunningRoom* room, int32_t target);
// Deactivates every live, active instance whose box is outside the region when `inside` is
// false, and every one that is not outside it when `inside` is true.
void Room_DeactivateRegion(CRunningRoom* room, const Room_Region& region, bool inside, CInstance* self, bool not_me);
// Activates deactivated instances by the same rule; an instance without sprite and mask is
// tested by its position.
void Room_ActivateRegion(CRunningRoom* room, const Room_Region& region, bool inside);
