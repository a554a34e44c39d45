// Objects and their event handlers.
//
// An object is the resource instances are made from: sprite, mask, depth, flags, physics
// settings, a parent and a table of event handlers per event type, indexed by sub-event. A
// handler carries the index of its code entry; the code itself is run by the code table (the
// hook `events.codeRunner` of world/World_Hooks.h), so objects know nothing of how code runs.
// Lookups go up the parent chain: a handler of an ancestor serves every descendant that has none
// of its own.
#pragma once

#include "core/Code_Entry.h"
#include "world/World_Hooks.h"

#include <cstdint>
#include <string>
#include <vector>

class CInstance;
struct ObjectRecord;

// Event types 0..14 (Create, Destroy, Alarm, Step, Collision, Keyboard, Mouse, Other, Draw,
// Key Press, Key Release, Trigger, 12, Gesture, Pre-Create).
constexpr int EVENT_TYPE_COUNT = 15;
constexpr int EVENT_CREATE = 0;
constexpr int EVENT_DESTROY = 1;
constexpr int EVENT_ALARM = 2;
constexpr int EVENT_STEP = 3;
constexpr int EVENT_COLLISION = 4;
constexpr int EVENT_KEYBOARD = 5;
constexpr int EVENT_MOUSE = 6;
constexpr int EVENT_OTHER = 7;
constexpr int EVENT_DRAW = 8;
constexpr int EVENT_KEYPRESS = 9;
constexpr int EVENT_KEYRELEASE = 10;
constexpr int EVENT_TRIGGER = 11;
constexpr int EVENT_GESTURE = 13;
constexpr int EVENT_PRE_CREATE = 14;

// Object indices stop below this; a parent index outside 0..OBJECT_INDEX_LIMIT-1 means none.
constexpr int32_t OBJECT_INDEX_LIMIT = 100000;
// The parent written by the game file for "no parent".
constexpr int32_t OBJECT_NO_PARENT = -100;

// Object flag bits.
constexpr uint32_t OBJECT_SOLID = 0x1;
constexpr uint32_t OBJECT_VISIBLE = 0x2;
constexpr uint32_t OBJECT_PERSISTENT = 0x4;
constexpr uint32_t OBJECT_COLLISION_EVENTS = 0x8; // set by the collision list build
constexpr uint32_t OBJECT_COLLISIONS = 0x10;      // filed in the spatial index
constexpr uint32_t OBJECT_DEFAULT_FLAGS = OBJECT_VISIBLE | OBJECT_COLLISIONS;

// Changes whenever a handler table, a handler's code or the object table and hierarchy change:
// what CObject::ResolveHandler keeps is valid while it stays the same.
extern uint32_t g_ObjectEventsGeneration;
inline void Object_EventsChanged() {
    ++g_ObjectEventsGeneration;
}
// Whether any object of the table has a handler of its own for (type, sub): when none has, no
// instance can run the event and walks over the instances for it can be skipped.
bool Object_AnyHandler(int type, int sub);

class CEvent {
public:
    CEvent() = default;
    virtual ~CEvent() = default;

    // Takes the code id of the handler's first action. With no code in the game (no code chunk
    // and no compiled code) the handler stays without code and lookups treat it as absent.
    bool LoadFromChunk(int32_t code_id, bool game_has_code);
    // Gives the handler code (object_event_add and tests).
    void SetCode(int32_t code_index) {
        code_index_ = code_index;
        has_code_ = true;
        Object_EventsChanged();
    }
    bool HasCode() const { return has_code_; }
    int32_t CodeIndex() const { return code_index_; }
    // Runs the code through the installed runner; false without code or without a runner.
    bool Execute(CInstance* self, CInstance* other) const;
    // Takes the code away (object_event_clear): lookups then pass the handler over, so an
    // instance falls back to an ancestor's handler of the event.
    void Clear() {
        code_index_ = -1;
        has_code_ = false;
        Object_EventsChanged();
    }
    bool Check() const { return true; }

private:
    int32_t code_index_ = -1;
    bool has_code_ = false;
};

// An instance list of an object, in the order instances joined it.
using ObjectInstanceList = std::vector<CInstance*>;

class CObject {
public:
    explicit CObject(int32_t index);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Back to the defaults: no sprite, parent or mask, flags visible and collisions, depth 0,
    // no handlers, both instance lists empty (the instances themselves untouched). The object's
    // name is the object table's (Object_Name).
    void Clear();
    // Fills the object from a checked record of the object chunk.
    bool LoadFromChunk(const ObjectRecord& record, bool game_has_code);

    int32_t Index() const { return index_; }

    uint32_t flags = OBJECT_DEFAULT_FLAGS;
    int32_t sprite = -1;
    int32_t depth = 0;
    int32_t parent_index = -1;
    int32_t mask = -1;
    bool uses_physics = false;
    bool sensor = false;
    int32_t shape = 0;
    int32_t group = 0;
    float density = 0, restitution = 0, linear_damping = 0, angular_damping = 0, friction = 0;
    bool awake = false, kinematic = false;
    std::vector<float> points; // x, y pairs
    CObject* parent = nullptr; // set by Object_LinkParents

    bool Solid() const { return (flags & OBJECT_SOLID) != 0; }
    bool Visible() const { return (flags & OBJECT_VISIBLE) != 0; }
    bool Persistent() const { return (flags & OBJECT_PERSISTENT) != 0; }

    // The handler slot of (type, sub), made when missing (the event tables grow to hold it).
    // Null for a type outside 0..14 or a sub outside 0..OBJECT_INDEX_LIMIT-1.
    CEvent* AddEvent(int type, int sub);
    // Removes every handler of the object (object_event_clear).
    void ClearEvents();
    // Number of sub-event slots of a type (0 outside 0..14).
    int EventCount(int type) const;

    // This object's own handler with code, else null. Reports "Invalid event argument" for a
    // type above 14 or a negative sub.
    CEvent* GetEvent(int type, int sub) const;
    // The handler an instance of this object uses: its own, else the nearest ancestor's; for
    // a collision with object `sub`, also a handler against any ancestor of `sub`, nearest
    // first. Null when there is none.
    CEvent* FindEvent(int type, int sub) const;
    // Like FindEvent without the collision fallback and without argument reports.
    bool HasEvent(int type, int sub) const;
    // Whether `index` names the parent, grandparent and so on (not the object itself).
    bool HasAncestor(int32_t index) const;
    // FindEvent's handler as the index of the object that owns it and its code index (false when
    // there is none), remembered per (type, sub) until g_ObjectEventsGeneration changes: the
    // event dispatch asks this for every instance of every stage.
    bool ResolveHandler(int type, int sub, int32_t* owner, int32_t* code) const;

    // Instance lists: instances of this object, and instances of it and its descendants.
    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);
    void ClearInstanceLists();
    // The instances of this object and its descendants leave (join) the lists of this object's
    // ancestors: run around a change of the parent chain above it, and before it is deleted, so
    // that no ancestor keeps an instance its chain no longer leads to.
    void LeaveAncestors();
    void JoinAncestors();
    const ObjectInstanceList& Instances() const { return instances_; }
    const ObjectInstanceList& InstancesWithDescendants() const { return instances_recursive_; }

    // Runs every handler's check; always true.
    bool CheckEvents() const;

private:
    CEvent* OwnEvent(int type, int sub) const;

    int32_t index_;
    std::vector<CEvent*> events_[EVENT_TYPE_COUNT];
    // ResolveHandler's answers by type and sub: owner -2 not asked yet, -1 no handler.
    struct Resolved {
        int32_t owner;
        int32_t code;
    };
    mutable std::vector<Resolved> resolved_[EVENT_TYPE_COUNT];
    mutable uint32_t resolved_generation_ = 0;
    ObjectInstanceList instances_;
    ObjectInstanceList instances_recursive_;
};
