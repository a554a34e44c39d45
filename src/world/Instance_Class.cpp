// Construction, object filing, object change and destruction of instances, and the
// process-wide instance records (stamp counter, destroy counter, settings).
#include "world/Instance_Class.h"
#include "world/Instance_Skeleton.h"
#include "world/World_Hooks.h"

#include "world/Collision_Instance.h"

#include "core/Variable_Names.h"
#include "world/Instance_Objects.h"
#include "world/World_Hooks.h"

namespace {

uint64_t g_stampCounter = 0;
int32_t g_destroyCounter = 0;
int32_t g_slotCount = 0;
bool g_version2 = false;
IInstanceObjects* g_objects = Instance_ObjectTableView();

// Objects are looked up through the installed table only; none installed means none exist.
CObject* LookupObject(int32_t index) {
    return g_objects != nullptr ? g_objects->Lookup(index) : nullptr;
}

void ApplySettings(CInstance* instance, const InstanceObjectSettings& settings, bool takeDepth) {
    instance->mask_index = settings.mask;
    if (takeDepth) instance->depth = settings.depth;
    instance->solid = settings.solid ? 1 : 0;
    instance->visible = settings.visible ? 1 : 0;
    instance->persistent = settings.persistent ? 1 : 0;
}

} // namespace

void InstanceListNode::Unlink() {
    previous->next = next;
    next->previous = previous;
    Reset();
}

void Instance_SetObjects(IInstanceObjects* objects) {
    g_objects = objects != nullptr ? objects : Instance_ObjectTableView();
}
IInstanceObjects* Instance_Objects() {
    return g_objects;
}

bool Instance_ObjectIsOrDescends(int32_t objectIndex, int32_t ancestorIndex) {
    if (objectIndex < 0 || ancestorIndex < 0) return false;
    int32_t current = objectIndex;
    // A parent chain longer than this holds a cycle; the walk stops there.
    for (int32_t steps = 0; current >= 0 && steps < 100000; ++steps) {
        if (current == ancestorIndex) return true;
        if (g_objects == nullptr) return false;
        current = g_objects->ParentOf(current);
    }
    return false;
}

// The layout the fields' comment describes: the line of the step's start and the motion pass
// begins with the flags and ends after the image speed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(alignof(CInstance) == 64 && INSTANCE_STEP_LINE % 64 == 0);
static_assert(offsetof(CInstance, bbox_dirty) == INSTANCE_STEP_LINE &&
              offsetof(CInstance, image_speed) + sizeof(float) <= INSTANCE_STEP_LINE + 64);
static_assert(offsetof(CInstance, depth) / 64 * 64 == INSTANCE_DEPTH_LINE);
static_assert(offsetof(CInstance, direction) == INSTANCE_STEP_LINE + 64 &&
              offsetof(CInstance, mask_index) + sizeof(int32_t) <= INSTANCE_STEP_LINE + 128);
#pragma GCC diagnostic pop

CInstance::CInstance(float nx, float ny, int32_t newId, int32_t objectIndex, bool addToLists)
    : ZOObjectBase(Instance_SlotCount(), VALUE_UNSET) {
    collision_node.Reset();
    collision_node.instance = this;
    refresh_node.Reset();
    refresh_node.instance = this;
    with_node.Reset();
    with_node.instance = this;
    last_collision_pass = -1;
    creation_stamp = g_stampCounter;

    bbox_dirty = 1;
    visible = 0;
    solid = 0;
    persistent = 0;
    marked = 0;
    deactivated = 0;
    destroy_done = 0;
    carried_over = 0;
    create_done = 0;
    id = newId;
    object_index = 0;
    object = nullptr;
    physics_object = nullptr;
    skeleton_state = nullptr;
    sprite_index = -1;
    image_index = 0.0f;
    image_speed = 1.0f;
    image_xscale = 1.0f;
    image_yscale = 1.0f;
    image_angle = 0.0f;
    image_alpha = 1.0f;
    image_blend = 0xFFFFFFu;
    mask_index = -1;
    precise_mask = 0;
    script_instance = 0;
    x = nx;
    y = ny;
    xstart = nx;
    ystart = ny;
    xprevious = nx;
    yprevious = ny;
    direction = 0.0f;
    speed = 0.0f;
    friction = 0.0f;
    gravity_direction = 270.0f;
    gravity = 0.0f;
    hspeed = 0.0f;
    vspeed = 0.0f;
    bbox_left = bbox_top = bbox_right = bbox_bottom = 0;
    for (int32_t& a : alarm) a = -1;
    path_index = -1;
    path_position = 0.0f;
    path_positionprevious = 0.0f;
    path_speed = 0.0f;
    path_scale = 1.0f;
    path_orientation = 0.0f;
    path_endaction = 0;
    path_xstart = 0.0f;
    path_ystart = 0.0f;
    timeline_index = -1;
    timeline_positionprevious = 0.0f;
    timeline_position = 0.0f;
    timeline_speed = 1.0f;
    timeline_running = 0;
    timeline_loop = 0;
    outside_room = 0;
    creation_code = nullptr;
    pre_creation_code = nullptr;
    previous_object = nullptr;
    mouse_state = 2;
    layer = -1;
    on_layer = 0;
    next = nullptr;
    previous = nullptr;
    depth = 0.0f;
    sorted_depth = 0.0f;
    with_membership = WithMembership{0, 0};
    previous_object_index = -1;
    depth_change_listed = 0;

    SetObject(objectIndex, addToLists);
    // An instance keeps its one registry slot from here until it is deleted.
    if (m_registryIndex < 0) ObjectRegistry_Add(this);
    // Script-object mode: an instance is an ordinary script object whose built-in variables are
    // accessor properties.
    if (ObjectBase_ScriptObjectMode() && World_Hooks().instances.scriptObjectSetUp != nullptr)
        World_Hooks().instances.scriptObjectSetUp(this);
    m_objectKind = OBJECT_KIND_INSTANCE;
}

CInstance::~CInstance() {
    if (physics_object != nullptr && World_Hooks().rooms.physics.destroyBody != nullptr)
        World_Hooks().rooms.physics.destroyBody(this);
    physics_object = nullptr;
    if (g_objects != nullptr) {
        // Changed but not yet refiled: the instance is still on its previous object's lists.
        if (previous_object != nullptr) g_objects->RemoveInstance(previous_object, this);
        if (object != nullptr) g_objects->RemoveInstance(object, this);
    }
    object = nullptr;
    previous_object = nullptr;
    Instance_FreeSkeleton(this);
    if (m_registryIndex >= 0) ObjectRegistry_Remove(this);
    Collision_RemoveInstance(this); // its tree entry (tree mode) and both list nodes
    if (with_node.IsLinked()) with_node.Unlink();
    // A deleted instance must not be applied later from a pending list.
    Instance_PendingActivations().Remove(this);
    Instance_PendingObjectChanges().Remove(this);
    if (depth_change_listed) Instance_PendingDepthChanges().Remove(this);
}

CInstance* Instance_NewScriptInstance() {
    CInstance* instance = new CInstance(0.0f, 0.0f, 0, -1, false);
    instance->script_instance = 1;
    // Taking its object's settings listed it as moved; it leaves both lists for good.
    Collision_RemoveInstance(instance);
    return instance;
}

void Instance_ForgetObject(const CObject* object) {
    if (object == nullptr) return;
    for (int32_t i = 0; i < ObjectRegistry_Capacity(); ++i) {
        ZOObjectBase* entry = ObjectRegistry_Get(i);
        if (entry == nullptr || entry->m_objectKind != OBJECT_KIND_INSTANCE) continue;
        auto* instance = static_cast<CInstance*>(entry);
        if (instance->object == object) instance->object = nullptr;
        if (instance->previous_object == object) instance->previous_object = nullptr;
    }
}

void CInstance::SetObject(int32_t objectIndex, bool addToLists) {
    object_index = objectIndex;
    if (object != nullptr && g_objects != nullptr) g_objects->RemoveInstance(object, this);
    object = nullptr;
    if (object_index == -1) object_index = 0;
    CObject* found = LookupObject(object_index);
    if (found == nullptr) return;
    object = found;
    if (addToLists) g_objects->AddInstance(found, this);
    InstanceObjectSettings settings{};
    g_objects->Settings(found, settings);
    ApplySettings(this, settings, true);
    SetSprite(settings.sprite);
    MarkMoved();
}

void CInstance::ChangeObject(int32_t objectIndex) {
    // Listed once per stage however often it changes: the one refiling moves it from the object
    // it had before the first change to the last one.
    if (previous_object == nullptr && previous_object_index < 0) {
        Instance_PendingObjectChanges().Append(this);
        previous_object = object;
        previous_object_index = object_index;
    }
    object_index = objectIndex;
    CObject* found = LookupObject(objectIndex);
    if (found == nullptr) return;
    object = found;
    InstanceObjectSettings settings{};
    g_objects->Settings(found, settings);
    ApplySettings(this, settings, !g_version2);
    SetSprite(settings.sprite);
    if (!g_version2) Instance_QueueDepthChange(this);
    // The physics world destroys the body and makes it again for the new object.
    if (World_Hooks().rooms.physics.rebuildBody != nullptr) World_Hooks().rooms.physics.rebuildBody(this);
    MarkMoved();
}

void CInstance::RefileAfterChange() {
    if (g_objects != nullptr) {
        if (previous_object != nullptr) g_objects->RemoveInstance(previous_object, this);
        if (object != nullptr) g_objects->AddInstance(object, this);
    }
    previous_object = nullptr;
    previous_object_index = -1;
    if (deactivated) return;
    InstanceList* active = Instance_RoomLists().active;
    if (active != nullptr && active->Holds(this)) {
        active->Remove(this);
        active->InsertByDepth(this);
    }
}

void CInstance::SetDeactivated(bool flag) {
    deactivated = flag ? 1 : 0;
    if (World_Hooks().instances.activationChanged != nullptr) World_Hooks().instances.activationChanged(this);
}

void CInstance::SetDepth(float value) {
    depth = value;
    Instance_QueueDepthChange(this);
}

void CInstance::MarkMoved() {
    bbox_dirty = 1;
    Collision_MarkMoved(this); // tree mode files it for the refresh and collision-test lists
}

// ---- process-wide records --------------------------------------------------------------

uint64_t Instance_StampCounter() {
    return g_stampCounter;
}
void Instance_SetStampCounter(uint64_t value) {
    g_stampCounter = value;
}
uint64_t Instance_BeginStage() {
    return g_stampCounter++;
}

int32_t Instance_DestroyCounter() {
    return g_destroyCounter;
}
void Instance_SetDestroyCounter(int32_t value) {
    g_destroyCounter = value;
}

void Instance_SetSlotCount(int32_t count) {
    g_slotCount = count < 0 ? 0 : count;
}
int32_t Instance_SlotCount() {
    return g_slotCount > 0 ? g_slotCount : Variable_InstanceNameCount();
}

void Instance_SetVersion2Mode(bool on) {
    g_version2 = on;
}
bool Instance_Version2Mode() {
    return g_version2;
}

void Instance_ResetGlobals() {
    InstanceHash_Clear();
    Instance_PendingActivations().Free();
    Instance_PendingObjectChanges().Free();
    Instance_PendingDepthChanges().Free();
    g_stampCounter = 0;
    g_destroyCounter = 0;
    Instance_SetRoomLists(nullptr, nullptr);
}
