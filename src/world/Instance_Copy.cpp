// Copying one instance into another: the room carries persistent instances to the next room
// this way, and instance_copy uses it too.
#include "world/Instance_Class.h"

#include "core/Value_RValue.h"
#include "world/Instance_Objects.h"
#include "world/Instance_Skeleton.h"

// Turns this instance into a copy of the source, its id included. It leaves its old object's list
// first, then takes the plain fields, and only after that the variables, slots and skeleton state,
// which need storage of their own. A null source, or the instance itself, changes nothing.
void CInstance::CopyFrom(const CInstance* source, bool addToLists) {
    if (source == nullptr || source == this) return;
    IInstanceObjects* objects = Instance_Objects();
    // Has to run while `object` still names the old object, since the field is overwritten further
    // down and the old list could then no longer be found from here.
    if (object != nullptr && objects != nullptr) objects->RemoveInstance(object, this);
    // Cleared rather than taken from the source.
    carried_over = 0;

    id = source->id;
    sprite_index = source->sprite_index;
    image_index = source->image_index;
    image_speed = source->image_speed;
    image_xscale = source->image_xscale;
    image_yscale = source->image_yscale;
    image_angle = source->image_angle;
    image_alpha = source->image_alpha;
    image_blend = source->image_blend;
    mask_index = source->mask_index;
    depth = source->depth;
    precise_mask = source->precise_mask;
    x = source->x;
    y = source->y;
    xstart = source->xstart;
    ystart = source->ystart;
    xprevious = source->xprevious;
    yprevious = source->yprevious;
    direction = source->direction;
    speed = source->speed;
    friction = source->friction;
    gravity = source->gravity;
    gravity_direction = source->gravity_direction;
    hspeed = source->hspeed;
    vspeed = source->vspeed;
    bbox_dirty = source->bbox_dirty;
    // Runs only for a source whose box was dirty; otherwise the four edges below are simply taken
    // over.
    if (bbox_dirty) MarkMoved();
    bbox_left = source->bbox_left;
    bbox_top = source->bbox_top;
    bbox_right = source->bbox_right;
    bbox_bottom = source->bbox_bottom;
    visible = source->visible;
    solid = source->solid;
    persistent = source->persistent;
    object_index = source->object_index;
    object = source->object;
    // Uses the object just copied, so it must follow that assignment. With addToLists false,
    // `object` is set but this method puts the instance on no object list, which is then up to the
    // caller.
    if (addToLists && object != nullptr && objects != nullptr) objects->AddInstance(object, this);
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i) alarm[i] = source->alarm[i];

    // A source without variables leaves the ones this instance already has.
    if (source->m_variables != nullptr) EnsureVariables()->CopyFrom(*source->m_variables);
    // Slot values may sit in the map, in the flat array, or in both. Each is written through
    // GetSlotRef, so it lands in this instance's own storage, and a slot that gives no reference
    // is skipped.
    if (source->m_slotMap != nullptr) {
        source->m_slotMap->ForEach([this](int32_t slot, RValue* value) {
            RValue* target = GetSlotRef(slot);
            if (target != nullptr && value != nullptr) RValue_Assign(*target, *value);
        });
    }
    // With m_slotCount 3 this copies slots 0, 1 and 2. It comes after the map, so for a slot held
    // in both the array's value remains.
    if (source->m_slots != nullptr) {
        for (int32_t slot = 0; slot < source->m_slotCount; ++slot) {
            RValue* target = GetSlotRef(slot);
            if (target != nullptr) RValue_Assign(*target, source->m_slots[slot]);
        }
    }

    marked = source->marked;
    // Just the flag: no room list is changed here.
    deactivated = source->deactivated;
    path_index = source->path_index;
    path_position = source->path_position;
    path_positionprevious = source->path_positionprevious;
    path_speed = source->path_speed;
    path_scale = source->path_scale;
    path_orientation = source->path_orientation;
    path_endaction = source->path_endaction;
    timeline_index = source->timeline_index;
    timeline_positionprevious = source->timeline_positionprevious;
    timeline_position = source->timeline_position;
    timeline_speed = source->timeline_speed;
    timeline_running = source->timeline_running;
    timeline_loop = source->timeline_loop;
    creation_code = source->creation_code;
    pre_creation_code = source->pre_creation_code;
    outside_room = source->outside_room;
    // A copy of the source's skeleton state, in place of whatever state this instance had.
    Instance_FreeSkeleton(this);
    const Instance_SkeletonHooks& skeletons = World_Hooks().instances.skeletons;
    // Cloned, not shared: with one pointer in two instances, freeing the state of one would take
    // it from the other.
    if (source->skeleton_state != nullptr && skeletons.clone != nullptr)
        skeleton_state = skeletons.clone(source->skeleton_state);
    layer = source->layer;
}
