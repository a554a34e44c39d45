// CInstance: the runtime object of one placed or created game object.
//
// An instance holds its position and motion, sprite and image state, bounding box, alarms,
// path and timeline state, flags, and (through its object base) its instance variables in
// slots. Every instance is filed in the id hash (512 buckets) while it lives in a room and
// holds a place in the ObjectRegistry from construction to destruction.
//
// Structural changes made while events run are deferred: instances whose activation, object
// or depth changed are appended to three pending lists that the step applies after each
// stage, in the order activations, object changes, depth changes.
//
// Objects are reached through IInstanceObjects (Instance_Objects.h), so this file needs only
// the object record's name; the room list is an InstanceList {first, last, count} of
// instances linked through their own next/previous fields, ordered by depth.
#pragma once

#include "core/Object_Base.h"
#include "core/vm/VM_With.h"
#include "world/World_Hooks.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CObject;
class CCode;
class IBuffer;
class CInstance;

constexpr int32_t INSTANCE_ALARM_COUNT = 12;
constexpr int32_t INSTANCE_HASH_BUCKETS = 512;
constexpr int32_t INSTANCE_ID_FIRST = 100000;

// Membership of one of the intrusive lists of collision handling: unlinked, a node points at
// itself in both links and has no owner.
struct InstanceListNode {
    InstanceListNode* next;
    InstanceListNode* previous;
    void* owner;
    CInstance* instance;

    void Unlink();
    bool IsLinked() const { return owner != nullptr; }
    void Reset() {
        next = this;
        previous = this;
        owner = nullptr;
    }
};

// The destroyed mark of an instance: reads and writes as the flag byte it is, and keeps the
// process-wide count of marked instances (Instance_MarkedCount) as it changes, so that the
// removal pass can skip its walk over the room when nothing is marked.
class InstanceMark {
public:
    InstanceMark() = default;
    InstanceMark(const InstanceMark&) = delete;
    ~InstanceMark() { Set(0); }
    InstanceMark& operator=(const InstanceMark& other) {
        Set(other.value_);
        return *this;
    }
    InstanceMark& operator=(int value) {
        Set(value != 0 ? static_cast<uint8_t>(value) : 0);
        return *this;
    }
    operator uint8_t() const { return value_; }

private:
    void Set(uint8_t value) {
        if ((value_ != 0) != (value != 0)) s_count += value != 0 ? 1 : -1;
        value_ = value;
    }
    uint8_t value_ = 0;
    static inline int64_t s_count = 0;
    friend int64_t Instance_MarkedCount();
};

// Instances alive whose mark is set (any room, active or not).
inline int64_t Instance_MarkedCount() {
    return InstanceMark::s_count;
}

class alignas(64) CInstance : public ZOObjectBase {
public:
    // Builds an instance at (x, y) with `id` of object `objectIndex` (-1 becomes 0); with
    // `addToLists` it joins the object's instance lists.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToLists);
    ~CInstance() override;

    // Files the instance under an object and takes the object's settings.
    void SetObject(int32_t objectIndex, bool addToLists);
    // The core of instance_change: takes the new object's settings at once and queues the
    // instance so that RefileAfterChange moves it between object lists later.
    void ChangeObject(int32_t objectIndex);
    // Leaves the remembered previous object's lists, joins the new object's, re-sorts by depth.
    void RefileAfterChange();
    void SetDeactivated(bool flag);
    // Takes the state of `source` (see the copying rule in Instance_Copy.cpp).
    void CopyFrom(const CInstance* source, bool addToLists);
    // The saved-game record. Deserialise answers false for a record that is cut short, names
    // an object that does not exist or holds a value that cannot be read; the instance then
    // holds what was read so far and must not be used. The record's layer id is the instance's
    // own unless the writer gives another (`layer_id`: an instance of a kept room is off its
    // layers while another room runs, and records the layer whose element holds it).
    void Serialise(IBuffer* buffer);
    void Serialise(IBuffer* buffer, int32_t layer_id);
    bool Deserialise(IBuffer* buffer, bool addToLists);

    // The instance of an id, or null (negative and unknown ids give null).
    static CInstance* Find(int32_t id);

    // Setters (Instance_Motion.cpp). Position, scale, angle, mask and speed setters do
    // nothing when the value is unchanged; every change that moves the shape marks moved.
    void SetSprite(int32_t spriteIndex);
    // image_number: 0 without a sprite; for a skeleton sprite the frame count of its main
    // animation; else the sprite's frame count.
    int32_t GetImageNumber() const;
    // The skeleton state of an instance whose sprite is a skeleton sprite, made on first use
    // (Instance_Skeleton.h); null for any other sprite.
    void* GetSkeleton();
    int32_t SetPosition(float nx, float ny);
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetImageAngle(float value);
    void SetMaskIndex(int32_t value);
    void SetHSpeed(float value);
    void SetVSpeed(float value);
    void SetSpeed(float value);
    void SetDirection(float value);
    void SetPathPosition(float t);
    void SetPathPositionPrevious(float t);
    void SetPathSpeed(float v) { path_speed = v; }
    int32_t GetAlarm(int32_t index) const;
    void SetAlarm(int32_t index, int32_t value);
    // Depth setter: stores and queues the instance for re-sorting (at most once).
    void SetDepth(float value);

    // Motion, in 32-bit floats with 1e-4 snapping of speed, direction and components.
    void ComputeSpeedFromComponents();
    void ComputeComponentsFromSpeed();
    void AddMotion(float directionDegrees, float length);
    void ApplyFrictionGravity();
    // Starts following a path (-1 ends it); `relative` keeps the instance where it is.
    void StartPath(int32_t path, float pathSpeed, float scale, float orientation, bool relative, int32_t endAction);
    // One step along the path; true when the path's end was reached.
    bool StepPath();
    // Sets bbox_dirty and files the instance as moved.
    void MarkMoved();

    // ---- fields ----
    // Laid out for the passes over every instance. An instance starts on a cache line and its
    // object base takes the first 304 bytes; then
    // - 304..319 (the line of the base's last slot-cache cells): the stage stamp and the id;
    // - 320..383, one line: all that the step's start (previous position, animation) and the
    //   motion pass read and write, so that each of those passes touches one line of an instance;
    // - 384..447, one line: the rest of the motion and image state and the list links.
    // Step_PrefetchFields (Step_Internal.h) fetches the first of those lines.
    uint64_t creation_stamp;
    int32_t timeline_index;
    int32_t id;
    uint8_t bbox_dirty;
    uint8_t visible;
    uint8_t solid;
    uint8_t persistent;
    InstanceMark marked;
    uint8_t deactivated;
    uint8_t destroy_done;
    uint8_t carried_over;
    uint8_t create_done;
    uint8_t timeline_running;
    uint8_t timeline_loop;
    uint8_t outside_room;
    // Listed in the pending depth changes (keeps each instance there once without a search).
    uint8_t depth_change_listed;
    uint8_t on_layer;
    uint8_t precise_mask;
    // 1 for an instance that only runs camera or layer scripts (Instance_NewScriptInstance): it
    // belongs to no room and is never filed for collisions.
    uint8_t script_instance;
    int32_t path_index;
    float x;
    float y;
    float xprevious;
    float yprevious;
    float friction;
    float gravity;
    float hspeed;
    float vspeed;
    int32_t sprite_index;
    float image_index;
    float image_speed;
    float direction;
    float speed;
    float gravity_direction;
    int32_t object_index;
    CInstance* next;
    CInstance* previous;
    float image_xscale;
    float image_yscale;
    float image_angle;
    float image_alpha;
    uint32_t image_blend;
    int32_t mask_index;
    CObject* object;
    void* physics_object;
    void* skeleton_state;
    float xstart;
    float ystart;
    int32_t bbox_left;
    int32_t bbox_top;
    int32_t bbox_right;
    int32_t bbox_bottom;
    int32_t alarm[INSTANCE_ALARM_COUNT];
    float path_position;
    float path_positionprevious;
    float path_speed;
    float path_scale;
    float path_orientation;
    int32_t path_endaction;
    float path_xstart;
    float path_ystart;
    float timeline_positionprevious;
    float timeline_position;
    float timeline_speed;
    CCode* creation_code;
    CCode* pre_creation_code;
    CObject* previous_object;
    int32_t mouse_state;
    int32_t layer;
    float depth;
    float sorted_depth;
    int32_t last_collision_pass;
    InstanceListNode collision_node;
    InstanceListNode refresh_node;
    InstanceListNode with_node;

    // Used only by with-blocks' object collection.
    WithMembership with_membership;
    // Object index remembered with `previous_object` (-1 when none).
    int32_t previous_object_index;
};

// The offset of the line that holds all the step's start and the motion pass use of an
// instance (see the fields of CInstance; checked in Instance_Class.cpp).
constexpr size_t INSTANCE_STEP_LINE = 320;
// The offset of the line that holds `depth`, which events read first of all (the game's spawn
// delay lives there) and which lies past the step line (checked in Instance_Class.cpp).
constexpr size_t INSTANCE_DEPTH_LINE = 576;

// The instance that camera or layer scripts run with when the game is not in script-object mode:
// at 0, 0 with id 0 and object -1, on no object's lists, in no room and never filed for
// collisions (a query near 0, 0 in tree mode must not find it).
CInstance* Instance_NewScriptInstance();

// Every instance that names the object (as its object or as the one it is changing from) lets go
// of it: run before the object is freed. Instances outlive their object (those of the room,
// a kept room's, the carried ones, script and temporary instances); each then holds its object
// index and no object, as an instance of an index that names no object does.
void Instance_ForgetObject(const CObject* object);

// ---- the id hash ----------------------------------------------------------------------

void InstanceHash_Add(int32_t id, CInstance* instance);
// Takes the id's entry out; given an instance, only an entry holding that very instance (a room
// that is not current may hold instances whose ids another instance has in the hash).
void InstanceHash_Remove(int32_t id, const CInstance* instance = nullptr);
void InstanceHash_Clear();
int32_t InstanceHash_Count();
// Instances in bucket order, each bucket from head to tail (for tests and shutdown).
int32_t InstanceHash_BucketLength(int32_t bucket);
// Appends every instance of the hash to `out`, in the hash's own order.
void InstanceHash_Collect(std::vector<CInstance*>* out);

// ---- the room's depth-ordered list ----------------------------------------------------

// A number no list had before, for InstanceList::version.
uint64_t InstanceList_NewVersion();

struct InstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;
    // Changes with every insertion and removal (and differs between lists), so that a copy of the
    // list's order taken at one version is known to be the list's order while it stays the same.
    uint64_t version = InstanceList_NewVersion();
    // The last instance of each sorted depth, so that an insertion finds its place without
    // walking past every instance of a greater depth (thousands of bullets). Kept while the list
    // is known to be in ascending order; an unordered depth (NaN) or an append out of depth order
    // gives it up until the list is empty again, and insertions walk the list as before.
    std::map<float, CInstance*> depthTails;
    bool indexed = true;

    // Ascending sorted depth from first to last; among equal depths the newest comes last: the
    // instance goes after the last one, from the end, whose sorted depth is not greater.
    void InsertByDepth(CInstance* instance);
    // Appends whatever the depth (the deactivated list keeps its order of arrival).
    void Append(CInstance* instance);
    void Remove(CInstance* instance);
    void RemoveAndDelete(CInstance* instance);
    bool Contains(const CInstance* instance) const;
    // Constant-time membership test for an instance known to be in this list or in none.
    bool Holds(const CInstance* instance) const { return instance->previous != nullptr || first == instance; }
};

// Appends to the pending depth changes unless already listed there.
void Instance_QueueDepthChange(CInstance* instance);

// The room lists the instance module uses (installed by the room; null when none).
struct InstanceRoomLists {
    InstanceList* active;
    InstanceList* deactivated;
};
void Instance_SetRoomLists(InstanceList* active, InstanceList* deactivated);
InstanceRoomLists Instance_RoomLists();

// ---- pending lists --------------------------------------------------------------------

struct PendingInstanceList {
    CInstance** items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    void Append(CInstance* instance);
    bool Contains(const CInstance* instance) const;
    // Takes every entry of the instance out, keeping the order of the rest.
    void Remove(const CInstance* instance);
    void Clear();
    void Free();
};
PendingInstanceList& Instance_PendingActivations();
PendingInstanceList& Instance_PendingObjectChanges();
PendingInstanceList& Instance_PendingDepthChanges();

// The room's activation step for the pending activations (installed by the room).
using ActivationApplier = void (*)(CInstance* instance);
void Instance_SetActivationApplier(ActivationApplier applier);
// Applies and empties the three pending lists in the order activations, object changes,
// depth changes.
void Instance_ApplyPendingLists();
void Instance_ApplyObjectChanges();
void Instance_ApplyDepthChanges();

// ---- creation stamps ------------------------------------------------------------------

uint64_t Instance_StampCounter();
void Instance_SetStampCounter(uint64_t value);
// A stage that performs events on many instances calls this first: it returns S (the
// counter's value) and advances the counter to S + 1.
uint64_t Instance_BeginStage();
// True when an instance with this stamp takes part in a stage begun with S.
inline bool Instance_InStage(const CInstance* instance, uint64_t stage) {
    return instance->creation_stamp <= stage;
}

// ---- counters and settings ------------------------------------------------------------

int32_t Instance_DestroyCounter();
void Instance_SetDestroyCounter(int32_t value);
// Slot count new instances get (0: the number of instance variable names).
void Instance_SetSlotCount(int32_t count);
int32_t Instance_SlotCount();
// Version-2 mode: depth changes and deactivation act through layers.
void Instance_SetVersion2Mode(bool on);
bool Instance_Version2Mode();

// Installs the instance module's directories for variable access and with-blocks (null
// arguments are not taken: both always exist).
void Instance_InstallDirectories();
void Instance_UninstallDirectories();

// Removes every instance in the id hash and deletes it, then empties the hash (shutdown).
void Instance_DeleteAll();
// Resets every process-wide instance record (tests, game restart).
void Instance_ResetGlobals();
