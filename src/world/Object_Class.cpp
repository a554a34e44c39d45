/*
 * Holds each object's event handlers, its settings from the game data and the lists of its
 * instances, and finds inherited handlers by walking up the parent chain. Handlers sit in one slot
 * list per event type, indexed by sub-event, and one without code counts as absent. Search answers
 * are cached per object and once for all objects, and are dropped when g_ObjectEventsGeneration
 * has moved on, so a change of handlers or parent must be announced through Object_EventsChanged.
 * An instance is listed in its object and in the recursive list of that object and each ancestor,
 * so a change of parent has to go between LeaveAncestors and JoinAncestors.
 */
#include "world/Object_Class.h"

#include "core/Error_Runtime.h"
#include "gamefile/Chunk_Records.h"
#include "world/Object_Table.h"

#include <algorithm>

namespace {

// Longest parent chain a walk follows: one step per index handed out is enough for any chain
// without a loop, so a longer walk can only be going round one.
int32_t ChainLimit() {
    // Walks run while steps <= limit: with 3 objects the limit is 4, and a looped chain is left
    // after 5 visits.
    return Object_Count() + 1;
}

// The upper bound also caps how far AddEvent can grow a slot list, since a collision's sub is the
// other object's index.
bool ValidSub(int sub) {
    return sub >= 0 && sub < OBJECT_INDEX_LIMIT;
}

// Takes out the first match only, and does nothing when the instance isn't listed.
void RemoveFrom(ObjectInstanceList& list, CInstance* instance) {
    auto at = std::find(list.begin(), list.end(), instance);
    if (at != list.end()) list.erase(at);
}

} // namespace

// Caches remember the value they were filled under. It starts at 1 so that Object_AnyHandler's own
// copy, which starts at 0, is out of date on first use.
uint32_t g_ObjectEventsGeneration = 1;

// Without game code the index becomes -1 and the handler counts as absent. Cached answers depend
// on that, hence the change notice.
bool CEvent::LoadFromChunk(int32_t code_id, bool game_has_code) {
    has_code_ = game_has_code;
    code_index_ = game_has_code ? code_id : -1;
    Object_EventsChanged();
    return true;
}

bool CEvent::Execute(CInstance* self, CInstance* other) const {
    if (!has_code_ || World_Hooks().events.codeRunner == nullptr) return false;
    return World_Hooks().events.codeRunner(code_index_, self, other);
}

CObject::CObject(int32_t index) : index_(index) {
    Clear();
}

CObject::~CObject() {
    Clear();
}

// Resets to the state of a new object, with -1 for no sprite, parent or mask. The physics fields
// keep their values.
void CObject::Clear() {
    Object_EventsChanged();
    sprite = -1;
    parent_index = -1;
    mask = -1;
    flags = OBJECT_DEFAULT_FLAGS;
    depth = 0;
    parent = nullptr;
    ClearEvents();
    ClearInstanceLists();
}

// The object owns its handlers, so pointers obtained earlier from AddEvent, GetEvent or FindEvent
// are dead after this.
void CObject::ClearEvents() {
    Object_EventsChanged();
    for (std::vector<CEvent*>& handlers : events_) {
        for (CEvent* handler : handlers) delete handler;
        handlers.clear();
        handlers.shrink_to_fit();
    }
}

// Clears first, so loading again leaves no old handlers behind. A false return keeps the events
// read up to the bad one.
bool CObject::LoadFromChunk(const ObjectRecord& record, bool game_has_code) {
    Clear();
    sprite = record.sprite;
    // The collisions flag is set whatever the record says; the other three follow it.
    flags = (record.visible ? OBJECT_VISIBLE : 0) | (record.solid ? OBJECT_SOLID : 0) |
            (record.persistent ? OBJECT_PERSISTENT : 0) | OBJECT_COLLISIONS;
    depth = record.depth;
    parent_index = record.parent;
    // A new parent index changes which handlers are inherited, even before any event is added.
    Object_EventsChanged();
    mask = record.mask;
    uses_physics = record.physics;
    sensor = record.sensor;
    shape = record.shape;
    group = record.group;
    density = record.density;
    restitution = record.restitution;
    linear_damping = record.linear_damping;
    angular_damping = record.angular_damping;
    friction = record.friction;
    awake = record.awake;
    kinematic = record.kinematic;
    points = record.points;
    for (const EventRecord& event : record.events) {
        // A second record of the same sub-event refills the same handler.
        CEvent* handler = AddEvent(event.type, event.sub);
        if (handler == nullptr) return false;
        handler->LoadFromChunk(event.code_id, game_has_code);
    }
    return true;
}

// Returns the existing handler or makes one, and null for a type or sub out of range. Adding sub 5
// to an empty list makes six slots, with 0 to 4 left null.
CEvent* CObject::AddEvent(int type, int sub) {
    if (type < 0 || type >= EVENT_TYPE_COUNT || !ValidSub(sub)) return nullptr;
    std::vector<CEvent*>& handlers = events_[type];
    if (static_cast<size_t>(sub) >= handlers.size()) handlers.resize(static_cast<size_t>(sub) + 1, nullptr);
    if (handlers[sub] == nullptr) handlers[sub] = new CEvent();
    Object_EventsChanged();
    return handlers[sub];
}

// Counts slots, not handlers: a single handler at sub 5 gives 6.
int CObject::EventCount(int type) const {
    if (type < 0 || type >= EVENT_TYPE_COUNT) return 0;
    return static_cast<int>(events_[type].size());
}

CEvent* CObject::OwnEvent(int type, int sub) const {
    if (type < 0 || type >= EVENT_TYPE_COUNT || sub < 0) return nullptr;
    const std::vector<CEvent*>& handlers = events_[type];
    if (static_cast<size_t>(sub) >= handlers.size()) return nullptr;
    CEvent* handler = handlers[sub];
    // Treating a handler without code as absent lets the walks go on to the parent.
    return handler != nullptr && handler->HasCode() ? handler : nullptr;
}

// Differs from OwnEvent only in reporting a bad type or sub.
CEvent* CObject::GetEvent(int type, int sub) const {
    if (type >= EVENT_TYPE_COUNT || type < 0 || sub < 0) {
        Error_Runtime("Invalid event argument");
        return nullptr;
    }
    return OwnEvent(type, sub);
}

CEvent* CObject::FindEvent(int type, int sub) const {
    const int32_t limit = ChainLimit();
    int32_t steps = 0;
    for (const CObject* object = this; object != nullptr && steps <= limit; object = Object_ParentOf(object), ++steps) {
        if (CEvent* handler = object->GetEvent(type, sub)) return handler;
        // GetEvent has just reported the bad argument; going on would report it again for each
        // ancestor.
        if (type >= EVENT_TYPE_COUNT || type < 0 || sub < 0) return nullptr;
    }
    if (type != EVENT_COLLISION) return nullptr;
    const CObject* other = Object_Lookup(sub);
    if (other == nullptr) return nullptr;
    // A handler written against an ancestor of the other object serves its descendants too.
    int32_t other_steps = 0;
    // If A (parent P) meets B (parent Q), A and P are tried against B above, then A and P against
    // Q. Nearness of the other object's ancestor thus counts before nearness of the handler's
    // owner.
    for (const CObject* ancestor = Object_ParentOf(other); ancestor != nullptr && other_steps <= limit;
         ancestor = Object_ParentOf(ancestor), ++other_steps) {
        steps = 0;
        for (const CObject* object = this; object != nullptr && steps <= limit;
             object = Object_ParentOf(object), ++steps) {
            if (CEvent* handler = object->OwnEvent(type, ancestor->Index())) return handler;
        }
    }
    return nullptr;
}

// Does the search of FindEvent through a cache and without error reports. It gives the owning
// object's index and the code index, both -1 when none is found; with a bad type or sub the
// outputs aren't written.
bool CObject::ResolveHandler(int type, int sub, int32_t* owner, int32_t* code) const {
    // Subs past this (collisions with objects of large indices) are looked up every time.
    constexpr int kKeptSubs = 4096;
    if (type < 0 || type >= EVENT_TYPE_COUNT || sub < 0) return false;
    if (resolved_generation_ != g_ObjectEventsGeneration) {
        for (std::vector<Resolved>& answers : resolved_) answers.clear();
        resolved_generation_ = g_ObjectEventsGeneration;
    }
    std::vector<Resolved>* answers = sub < kKeptSubs ? &resolved_[type] : nullptr;
    // An owner of -2 means not asked yet, while -1 is a remembered miss, so failed searches aren't
    // repeated either.
    if (answers != nullptr && static_cast<size_t>(sub) < answers->size() && (*answers)[sub].owner != -2) {
        *owner = (*answers)[sub].owner;
        *code = (*answers)[sub].code;
        return *owner >= 0;
    }
    Resolved found{-1, -1};
    const int32_t limit = ChainLimit();
    int32_t steps = 0;
    for (const CObject* object = this; object != nullptr && steps <= limit; object = Object_ParentOf(object), ++steps) {
        if (const CEvent* handler = object->OwnEvent(type, sub)) {
            found = {object->Index(), handler->CodeIndex()};
            break;
        }
    }
    if (found.owner < 0 && type == EVENT_COLLISION) {
        // A collision handler written against an ancestor of the other object, nearest first.
        int32_t other_steps = 0;
        // The break below leaves only the inner loop; the test on found.owner is what ends this
        // one.
        for (const CObject* ancestor = Object_ParentOf(Object_Lookup(sub));
             ancestor != nullptr && other_steps <= limit && found.owner < 0;
             ancestor = Object_ParentOf(ancestor), ++other_steps) {
            steps = 0;
            for (const CObject* object = this; object != nullptr && steps <= limit;
                 object = Object_ParentOf(object), ++steps) {
                if (const CEvent* handler = object->OwnEvent(type, ancestor->Index())) {
                    found = {object->Index(), handler->CodeIndex()};
                    break;
                }
            }
        }
    }
    if (answers != nullptr) {
        // Slots skipped while growing are marked -2: storing sub 10 in an empty list leaves 0 to 9
        // unasked.
        if (static_cast<size_t>(sub) >= answers->size())
            answers->resize(static_cast<size_t>(sub) + 1, Resolved{-2, -1});
        (*answers)[sub] = found;
    }
    *owner = found.owner;
    *code = found.code;
    return found.owner >= 0;
}

// For collisions this is narrower than ResolveHandler: only handlers for exactly this sub count,
// not those against the other object's ancestors.
bool CObject::HasEvent(int type, int sub) const {
    if (type != EVENT_COLLISION) {
        int32_t owner = -1, code = -1;
        return ResolveHandler(type, sub, &owner, &code);
    }
    const int32_t limit = ChainLimit();
    int32_t steps = 0;
    for (const CObject* object = this; object != nullptr && steps <= limit; object = Object_ParentOf(object), ++steps) {
        if (object->OwnEvent(type, sub) != nullptr) return true;
    }
    return false;
}

bool Object_AnyHandler(int type, int sub) {
    // Answers by type and sub: 0 not asked yet, 1 no object has one, 2 some object has one.
    static std::vector<uint8_t> s_anyHandler[EVENT_TYPE_COUNT];
    static uint32_t s_anyHandlerGeneration = 0;
    if (type < 0 || type >= EVENT_TYPE_COUNT || sub < 0) return false;
    if (s_anyHandlerGeneration != g_ObjectEventsGeneration) {
        for (std::vector<uint8_t>& answers : s_anyHandler) answers.clear();
        s_anyHandlerGeneration = g_ObjectEventsGeneration;
    }
    std::vector<uint8_t>& answers = s_anyHandler[type];
    if (static_cast<size_t>(sub) < answers.size() && answers[sub] != 0) return answers[sub] == 2;
    bool found = false;
    const int32_t count = Object_Count();
    // Checking own handlers is enough, because an inherited one belongs to an object that this
    // scan visits itself.
    for (int32_t index = 0; index < count && !found; ++index) {
        const CObject* object = Object_Lookup(index);
        found = object != nullptr && object->GetEvent(type, sub) != nullptr;
    }
    // Larger subs are searched on each call, which keeps the list bounded.
    if (sub < OBJECT_INDEX_LIMIT) {
        if (static_cast<size_t>(sub) >= answers.size()) answers.resize(static_cast<size_t>(sub) + 1, 0);
        answers[sub] = found ? 2 : 1;
    }
    return found;
}

// The object itself doesn't count as its own ancestor.
bool CObject::HasAncestor(int32_t index) const {
    const int32_t limit = ChainLimit();
    int32_t steps = 0;
    for (const CObject* object = Object_ParentOf(this); object != nullptr && steps <= limit;
         object = Object_ParentOf(object), ++steps) {
        if (object->Index() == index) return true;
    }
    return false;
}

// Doesn't check for duplicates: adding an instance twice lists it twice, and one RemoveInstance
// takes out one entry.
void CObject::AddInstance(CInstance* instance) {
    instances_.push_back(instance);
    const int32_t limit = ChainLimit();
    int32_t steps = 0;
    for (CObject* object = this; object != nullptr && steps <= limit; object = Object_ParentOf(object), ++steps) {
        object->instances_recursive_.push_back(instance);
    }
}

// Walks the present parent chain, so it must be the one the instance was added under.
void CObject::RemoveInstance(CInstance* instance) {
    RemoveFrom(instances_, instance);
    const int32_t limit = ChainLimit();
    int32_t steps = 0;
    for (CObject* object = this; object != nullptr && steps <= limit; object = Object_ParentOf(object), ++steps) {
        RemoveFrom(object->instances_recursive_, instance);
    }
}

// Must run while the parent link still leads to the old ancestors. It works from the recursive
// list, so instances of descendants leave too.
void CObject::LeaveAncestors() {
    const int32_t limit = ChainLimit();
    int32_t steps = 0;
    for (CObject* object = Object_ParentOf(this); object != nullptr && steps <= limit;
         object = Object_ParentOf(object), ++steps) {
        for (CInstance* instance : instances_recursive_) RemoveFrom(object->instances_recursive_, instance);
    }
}

// Runs once the new parent is linked. A second call without LeaveAncestors between would list each
// instance twice.
void CObject::JoinAncestors() {
    const int32_t limit = ChainLimit();
    int32_t steps = 0;
    for (CObject* object = Object_ParentOf(this); object != nullptr && steps <= limit;
         object = Object_ParentOf(object), ++steps) {
        ObjectInstanceList& list = object->instances_recursive_;
        list.insert(list.end(), instances_recursive_.begin(), instances_recursive_.end());
    }
}

// Only this object's lists are emptied; the ancestors' recursive lists stay as they are.
void CObject::ClearInstanceLists() {
    instances_.clear();
    instances_recursive_.clear();
}

// Stops at the first handler that fails; empty slots are skipped, and an object without handlers
// passes.
bool CObject::CheckEvents() const {
    for (const std::vector<CEvent*>& handlers : events_) {
        for (const CEvent* handler : handlers) {
            if (handler != nullptr && !handler->Check()) return false;
        }
    }
    return true;
}
