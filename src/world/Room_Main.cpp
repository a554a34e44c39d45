// Instances of a room (creation, removal, activation), the current room and the activation
// built-ins' core.
#include "world/Room_Main.h"
#include "world/World_Hooks.h"

#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Objects.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/World_Hooks.h"

namespace {

// Not owned here: Run_Main keeps the running rooms in its own table and deletes them, so it makes
// this null before it deletes the current one.
CRunningRoom* g_roomMainCurrent = nullptr;
// Held as an index and looked up at each use, so no pointer is left behind when the running copy
// of that room is deleted.
int32_t g_targetRoom = -1;

// Compacts the list in place: `kept` never passes `i`, so no entry is overwritten before it is
// read. Repeated entries all go and the rest keep their order; dropping A from {A, B, A, C} leaves
// {B, C} with a count of 2.
void DropFromPending(PendingInstanceList& list, const CInstance* instance) {
    int32_t kept = 0;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i] != instance) list.items[kept++] = list.items[i];
    list.count = kept;
}

// The pending activation list is applied as one batch: the room's lists are brought in line
// with every instance's flag once, when the batch's first entry is handed over.
void ApplyActivation(CInstance* instance) {
    PendingInstanceList& pending = Instance_PendingActivations();
    // With A, B and C queued, the call for A brings the lists in line for all three, and the calls
    // for B and C return here because they are not the first entry. The null test is needed
    // because the applier stays installed after Room_SetCurrent(nullptr).
    if (g_roomMainCurrent == nullptr || pending.count == 0 || pending.items[0] != instance) return;
    g_roomMainCurrent->UpdateActivation();
}

// Serves both directions: true deactivates, false activates. Only the flag changes now; the
// instance keeps its place in its room list until UpdateActivation, which is why callers may use
// this while they walk the lists.
void Deactivate(CInstance* instance, bool flag) {
    instance->SetDeactivated(flag);
    Instance_PendingActivations().Append(instance);
}

// Marked instances are waiting for RemoveMarkedInstances, so the activation functions pass them
// over. Null counts as not live, which lets callers hand in a null `self`.
bool RoomMainLive(const CInstance* instance) {
    return instance != nullptr && !instance->marked;
}

// Walks both room lists; the callback may change flags but not the lists.
template <typename Visit>
void ForEachInRoom(CRunningRoom* room, Visit visit) {
    // Both lists are needed because a flag can be ahead of its list: an instance deactivated a
    // moment ago still sits in `active` until the pending batch is applied. Visitors therefore
    // test the flag and do not infer it from the list.
    for (InstanceList* list : {&room->active, &room->deactivated})
        for (CInstance* i = list->first; i != nullptr; i = i->next) visit(i);
}

// The order of the tests settles what a number means: -3 matches everything, 100005 is compared
// with the instance's own id, and 12 matches instances of object 12 and of its descendants.
bool MatchesTarget(const CInstance* instance, int32_t target) {
    if (target == -3) return true;
    if (target >= INSTANCE_ID_FIRST) return instance->id == target;
    return Instance_ObjectIsOrDescends(instance->object_index, target);
}

} // namespace

// --- copies -----------------------------------------------------------------------------------

CInstance* Room_CopyInstance(const CInstance* source, bool add_to_lists) {
    // The copy takes the source's id, not a new one. It is put in no room list and not in the id
    // hash here; a caller that wants it in a room does that itself, as the placing of carried
    // instances does.
    auto* copy = new CInstance(source->x, source->y, source->id, source->object_index, false);
    copy->CopyFrom(source, add_to_lists);
    // The copy's box may be dirty; the collision lists learn of it here.
    if (copy->bbox_dirty) Collision_MarkMoved(copy);
    return copy;
}

// --- the room's instances ---------------------------------------------------------------------

void CRunningRoom::FileNewInstance(CInstance* instance) {
    // Its body first, while it is in no list yet (the world looks only at this instance).
    if (physics_world != nullptr && World_Hooks().rooms.physics.createBody != nullptr)
        World_Hooks().rooms.physics.createBody(this, instance);
    // The place in the list comes from the depth at this moment, so the depth must be final before
    // the instance is filed.
    active.InsertByDepth(instance);
    InstanceHash_Add(instance->id, instance);
    Collision_AddInstance(instance);
}

// The id is drawn from the room table's counter, so each call uses one up. The layer hook runs
// last, when the instance can already be found by id and in the active list. No creation event is
// performed here.
CInstance* CRunningRoom::CreateInstance(float x, float y, int32_t object_index) {
    auto* instance = new CInstance(x, y, Room_NextInstanceID(), object_index, true);
    FileNewInstance(instance);
    if (World_Hooks().rooms.instanceLayers.created != nullptr)
        World_Hooks().rooms.instanceLayers.created(this, instance);
    return instance;
}

CInstance* CRunningRoom::CreateInstanceDepth(float x, float y, float new_depth, int32_t object_index,
                                             int32_t layer_id) {
    auto* instance = new CInstance(x, y, Room_NextInstanceID(), object_index, true);
    // Depth and layer are set before filing: InsertByDepth sorts by the depth, and the layer hook
    // is handed an instance that already names its layer.
    instance->depth = new_depth;
    instance->layer = layer_id;
    FileNewInstance(instance);
    if (World_Hooks().rooms.instanceLayers.created != nullptr)
        World_Hooks().rooms.instanceLayers.created(this, instance);
    return instance;
}

// Takes the instance out of everything that refers to it and then deletes it, so the caller's
// pointer is dead on return. The layer hook comes first, while the instance is still fully filed,
// and the deletion has to come last because the earlier steps read the instance.
void CRunningRoom::RemoveInstance(CInstance* instance) {
    if (World_Hooks().rooms.instanceLayers.removed != nullptr)
        World_Hooks().rooms.instanceLayers.removed(this, instance);
    InstanceHash_Remove(instance->id, instance);
    Collision_RemoveInstance(instance);
    // No pending list may keep a pointer to a deleted instance.
    DropFromPending(Instance_PendingActivations(), instance);
    DropFromPending(Instance_PendingObjectChanges(), instance);
    DropFromPending(Instance_PendingDepthChanges(), instance);
    // The flag alone does not tell which list holds the instance: one deactivated in this step is
    // flagged but still in `active`. Contains settles it, so that the instance is unlinked from
    // the list it is really in.
    if (instance->deactivated && deactivated.Contains(instance))
        deactivated.RemoveAndDelete(instance);
    else
        active.RemoveAndDelete(instance);
}

// Takes the head again on each turn instead of following `next`, since the head has just been
// deleted. It goes by the list and not by the flag, so an instance flagged as deactivated but not
// yet moved is deleted here too.
void CRunningRoom::RemoveAllInstances() {
    while (active.first != nullptr) {
        CInstance* instance = active.first;
        InstanceHash_Remove(instance->id, instance);
        Collision_RemoveInstance(instance);
        DropFromPending(Instance_PendingActivations(), instance);
        DropFromPending(Instance_PendingObjectChanges(), instance);
        DropFromPending(Instance_PendingDepthChanges(), instance);
        active.RemoveAndDelete(instance);
    }
}

// Also goes by the list: an instance activated again but still waiting here for UpdateActivation
// is deleted with the others.
void CRunningRoom::RemoveAllDeactivated() {
    while (deactivated.first != nullptr) {
        CInstance* instance = deactivated.first;
        InstanceHash_Remove(instance->id, instance);
        Collision_RemoveInstance(instance);
        DropFromPending(Instance_PendingActivations(), instance);
        DropFromPending(Instance_PendingObjectChanges(), instance);
        DropFromPending(Instance_PendingDepthChanges(), instance);
        deactivated.RemoveAndDelete(instance);
    }
}

void CRunningRoom::RemoveMarkedInstances() {
    int32_t destroyed = Instance_DestroyCounter();
    // The index is told of the pass before anything is removed, and its answer is kept until the
    // removals are done, so that a rebuilt tree is made from the surviving instances only. Outside
    // tree mode there is no rebuild.
    bool rebuild = Collision_TreeMode() && Collision_GetIndex().BeginRemovalPass(destroyed);
    // With no instance marked anywhere there is nothing to take out of the list.
    if (Instance_MarkedCount() > 0) {
        for (CInstance* instance = active.first; instance != nullptr;) {
            // Read before the removal, which deletes the instance and its link with it.
            CInstance* next = instance->next;
            if (instance->marked) RemoveInstance(instance);
            instance = next;
        }
    }
    if (rebuild) Collision_RebuildTree(active);
    Instance_SetDestroyCounter(0);
}

// Moves every instance whose flag disagrees with its list, and its entry in the object's instance
// list along with it. Running it again with no flag changed does nothing. Instances moved by the
// first loop have a clear flag, so the second loop passes over them and none moves twice.
void CRunningRoom::UpdateActivation() {
    IInstanceObjects* objects = Instance_Objects();
    for (CInstance* instance = deactivated.first; instance != nullptr;) {
        CInstance* next = instance->next;
        if (!instance->deactivated) {
            deactivated.Remove(instance);
            // A returning instance is sorted in by depth, whereas the deactivated list is simply
            // appended to and keeps no depth order.
            active.InsertByDepth(instance);
            if (objects != nullptr && instance->object != nullptr) objects->AddInstance(instance->object, instance);
        }
        instance = next;
    }
    for (CInstance* instance = active.first; instance != nullptr;) {
        CInstance* next = instance->next;
        if (instance->deactivated) {
            active.Remove(instance);
            deactivated.Append(instance);
            if (objects != nullptr && instance->object != nullptr) objects->RemoveInstance(instance->object, instance);
        }
        instance = next;
    }
}

// Run at game end, when persistent instances are not going on to another room. Only the event is
// performed; the instances stay in the list.
void CRunningRoom::PerformCleanUpPersistent() {
    for (CInstance* instance = active.first; instance != nullptr;) {
        CInstance* next = instance->next;
        if (instance->persistent) Event_Perform(instance, instance, EVENT_TYPE_CLEAN_UP, 0);
        instance = next;
    }
}

// --- the current room -------------------------------------------------------------------------

CRunningRoom* Room_Current() {
    return g_roomMainCurrent;
}

// The instance module receives pointers to lists inside the room, so a room must stop being
// current before it is deleted.
void Room_SetCurrent(CRunningRoom* room) {
    g_roomMainCurrent = room;
    if (room != nullptr) {
        Instance_SetRoomLists(&room->active, &room->deactivated);
        Instance_SetActivationApplier(ApplyActivation);
    } else {
        Instance_SetRoomLists(nullptr, nullptr);
    }
}

// --- activation -------------------------------------------------------------------------------

Room_Region Room_MakeRegion(float x, float y, float width, float height) {
    return Room_Region{x, y, x + width, y + height};
}

// The comparisons are strict, so touching counts as inside. For a region from 0 to 32, a box whose
// left is 32 is not outside, while one whose left is 33 is.
bool Room_BoxOutsideRegion(const Room_Region& r, const Sprite_Rect& box) {
    return r.left > static_cast<float>(box.right) || static_cast<float>(box.left) > r.right ||
           r.top > static_cast<float>(box.bottom) || static_cast<float>(box.top) > r.bottom;
}

void Room_DeactivateAll(CRunningRoom* room, CInstance* self, bool not_me) {
    if (room == nullptr) return;
    ForEachInRoom(room, [](CInstance* i) {
        if (RoomMainLive(i) && !i->deactivated) Deactivate(i, true);
    });
    // `self` went through the loop like the others and is switched back here, so it may be queued
    // for both changes; only its final flag counts when the lists are updated. A `self` that was
    // already deactivated before the call is activated as well.
    if (not_me && RoomMainLive(self) && self->deactivated) Deactivate(self, false);
}

void Room_ActivateAll(CRunningRoom* room) {
    if (room == nullptr) return;
    ForEachInRoom(room, [](CInstance* i) {
        if (RoomMainLive(i) && i->deactivated) Deactivate(i, false);
    });
}

void Room_DeactivateObject(CRunningRoom* room, int32_t target) {
    if (room == nullptr) return;
    ForEachInRoom(room, [target](CInstance* i) {
        if (RoomMainLive(i) && !i->deactivated && MatchesTarget(i, target)) Deactivate(i, true);
    });
}

void Room_ActivateObject(CRunningRoom* room, int32_t target) {
    if (room == nullptr) return;
    ForEachInRoom(room, [target](CInstance* i) {
        if (RoomMainLive(i) && i->deactivated && MatchesTarget(i, target)) Deactivate(i, false);
    });
}

void Room_DeactivateRegion(CRunningRoom* room, const Room_Region& region, bool inside, CInstance* self, bool not_me) {
    if (room == nullptr) return;
    ForEachInRoom(room, [&](CInstance* i) {
        if (!RoomMainLive(i) || i->deactivated) return;
        // The two flags differ exactly when the instance is on the requested side: with `inside`
        // true a box that is not outside is deactivated, with `inside` false one that is outside.
        if (Room_BoxOutsideRegion(region, Collision_Box(i)) != inside) Deactivate(i, true);
    });
    if (not_me && RoomMainLive(self) && self->deactivated) Deactivate(self, false);
}

void Room_ActivateRegion(CRunningRoom* room, const Room_Region& region, bool inside) {
    if (room == nullptr) return;
    ForEachInRoom(room, [&](CInstance* i) {
        if (!RoomMainLive(i) || !i->deactivated) return;
        bool outside;
        // Either a sprite or a mask is enough to use the box. The position test treats edges as
        // the box test does: an instance with x equal to region.right is inside.
        if (i->sprite_index >= 0 || i->mask_index >= 0)
            outside = Room_BoxOutsideRegion(region, Collision_Box(i));
        else
            outside = region.left > i->x || i->x > region.right || region.top > i->y || i->y > region.bottom;
        if (outside != inside) Deactivate(i, false);
    });
}

// --- layers -------------------------------------------------------------------------------------

bool Room_FindLayerById(CRunningRoom* room, int32_t id, RoomLayerRef* out) {
    // Without the layer system's hook no layer is ever found, and `out` is left untouched.
    if (room == nullptr || out == nullptr || World_Hooks().rooms.layers.find_by_id == nullptr) return false;
    return World_Hooks().rooms.layers.find_by_id(room, id, out);
}

bool Room_FindLayerByName(CRunningRoom* room, const char* name, RoomLayerRef* out) {
    if (room == nullptr || name == nullptr || out == nullptr || World_Hooks().rooms.layers.find_by_name == nullptr)
        return false;
    return World_Hooks().rooms.layers.find_by_name(room, name, out);
}

CInstance* Room_CreateInstanceOnLayer(CRunningRoom* room, float x, float y, const RoomLayerRef& layer,
                                      int32_t object_index) {
    if (room == nullptr) return nullptr;
    // The layer's depth is copied into the instance at this point; `layer.handle` is not used.
    return room->CreateInstanceDepth(x, y, layer.depth, object_index, layer.id);
}

// --- the target room of the layer functions -----------------------------------------------------

void Room_SetTargetRoom(int32_t room) {
    g_targetRoom = room;
}
int32_t Room_TargetRoom() {
    return g_targetRoom;
}

// A target whose slot is empty or beyond the table falls back to the current room without clearing
// the target, so Room_TargetRoom may name a different room from the one returned here.
CRunningRoom* Room_GetTargetRoom() {
    if (g_targetRoom != -1) {
        // Run_RoomSlot checks the index against the table.
        if (CRunningRoom* target = Run_RoomSlot(g_targetRoom)) return target;
    }
    return g_roomMainCurrent;
}
