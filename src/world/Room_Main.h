// The current room, and the activation changes the instance built-ins make in it.
//
// Deactivation and activation set or clear an instance's deactivated flag at once and queue
// the instance on the pending activation list; the room's active and deactivated lists (and
// the objects' instance lists) follow when the step applies that list (CRunningRoom::UpdateActivation).
#pragma once

#include "resources/Sprite_Class.h"
#include "world/Room_Class.h"
#include "world/World_Hooks.h"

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

// --- layers -------------------------------------------------------------------------------------

// A layer as the room's instance creation sees it: an opaque handle that only the layer system
// reads, the layer's id and its depth.
struct RoomLayerRef {
    void* handle = nullptr;
    int32_t id = -1;
    float depth = 0;
};
bool Room_FindLayerById(CRunningRoom* room, int32_t id, RoomLayerRef* out);
// A null name or room names no layer.
bool Room_FindLayerByName(CRunningRoom* room, const char* name, RoomLayerRef* out);
// A new instance of `object_index` created at the layer's depth through the room's depth
// creation path, with the layer's id recorded as the layer it belongs on (putting it on the
// layer's element list is the layer system's part); no events are run.
CInstance* Room_CreateInstanceOnLayer(CRunningRoom* room, float x, float y, const RoomLayerRef& layer,
                                      int32_t object_index);

// --- the target room of the layer functions -----------------------------------------------------

// The room index set by layer_set_target_room; -1 (the default) for none.
void Room_SetTargetRoom(int32_t room);
int32_t Room_TargetRoom();
// The running copy of the target room when one is set and the room table holds a running copy
// for it, else the current room (null when there is none).
CRunningRoom* Room_GetTargetRoom();
