// The event dispatcher and the walks built on it.
#include "world/Event_Dispatch.h"
#include "world/World_Hooks.h"

#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "world/Instance_Class.h"
#include "world/Instance_Objects.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"
#include "world/Timeline_Table.h"

namespace {

CurrentEvent g_current{0, 0, 0};
int32_t g_depth = 0;
int32_t g_newRoom = EVENT_NO_NEW_ROOM;
bool g_roomPersistent = false;
bool g_errorAbort = false;
bool g_actionRelative = false;
CTimeLine* (*g_timelineLookup)(int32_t) = &TimeLine_Data;
int32_t g_pairsHandled = 0;

// Sets the globals and the error-report context together, so that a report made by the
// running handler names its event.
void Publish(const CurrentEvent& event) {
    g_current = event;
    g_ErrorContext.eventType = event.type;
    g_ErrorContext.eventNumber = event.number;
    g_ErrorContext.objectIndex = event.object;
}

// Runs `body` with the current event set to `event` and the relative flag cleared, restoring
// the enclosing event and flag after.
template <typename Body>
void WithCurrentEvent(const CurrentEvent& event, Body&& body) {
    CurrentEvent saved = g_current;
    const bool relative = g_actionRelative;
    g_actionRelative = false;
    Publish(event);
    body();
    Publish(saved);
    g_actionRelative = relative;
}

bool IsLive(const CInstance* instance) {
    return !instance->marked && !instance->deactivated;
}

bool RoomChangePending() {
    return g_newRoom != EVENT_NO_NEW_ROOM;
}

// The event types a persistent instance (or any instance of a persistent room) still
// receives while a room change is pending.
bool PassesRoomChange(int32_t type) {
    switch (type) {
    case 0:  // Create
    case 1:  // Destroy
    case 2:  // Alarm
    case 7:  // Other
    case 14: // Pre-Create
        return true;
    default:
        return false;
    }
}

void PutBack(CInstance* instance) {
    instance->SetPosition(instance->xprevious, instance->yprevious);
    instance->path_position = instance->path_positionprevious;
}

// False (with the error) for an event type or sub no object can have.
bool ValidEventArguments(int32_t type, int32_t sub) {
    if (type < 0 || type > EVENT_TYPE_LIMIT || sub < 0) {
        Error_Runtime("Invalid event argument");
        return false;
    }
    return true;
}

// Runs a found handler as the current event, within the dispatch depth limit.
template <typename Run>
void RunHandler(int32_t type, int32_t sub, int32_t owner, Run&& run) {
    if (++g_depth > EVENT_DISPATCH_DEPTH_LIMIT) {
        Error_Runtime("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
        --g_depth;
        return;
    }
    WithCurrentEvent({type, sub, owner}, run);
    --g_depth;
}

// The handler answers the object-table dispatcher keeps, a few by (object, type, sub). The
// instances of an object receive an event one after the other in every stage, and a frame's
// stages ask for the same few answers every frame, so the object table and the object's own kept
// answers are read once. Every change of the table, of a parent or of an object's events moves
// g_ObjectEventsGeneration on, which retires every answer.
struct EventDispatch_Answer {
    bool valid = false;
    uint32_t generation = 0;
    int32_t object = -1;
    int32_t type = -1;
    int32_t sub = -1;
    int32_t owner = -1; // -1: the object has no handler
    int32_t code = -1;
    // The compiled function that runs `code`, when the runner it was found for is installed.
    EventCodeRunner runner = nullptr;
    CompiledEvent function = nullptr;
};
constexpr uint32_t kEventDispatchAnswers = 64;
EventDispatch_Answer g_eventDispatchAnswers[kEventDispatchAnswers];

// The place of an answer: eight places per object, so that the step (type 3, subs 0-2) and draw
// (type 8, sub 0) answers of eight objects in a row never share one.
EventDispatch_Answer& EventDispatch_AnswerFor(int32_t objectIndex, int32_t type, int32_t sub) {
    const uint32_t key =
        static_cast<uint32_t>(objectIndex) * 8u + static_cast<uint32_t>(type) * 3u + static_cast<uint32_t>(sub);
    return g_eventDispatchAnswers[key % kEventDispatchAnswers];
}

// Whether `answer` is the one kept for (object, type, sub) and still current.
bool EventDispatch_Holds(const EventDispatch_Answer& answer, int32_t objectIndex, int32_t type, int32_t sub) {
    return answer.valid && answer.generation == g_ObjectEventsGeneration && answer.object == objectIndex &&
           answer.type == type && answer.sub == sub;
}

// The compiled function kept with an answer, while the runner it was found for is installed.
CompiledEvent EventDispatch_Function(const EventDispatch_Answer& answer) {
    return answer.runner == World_Hooks().events.codeRunner ? answer.function : nullptr;
}

// The dispatcher over the object table: what PerformEvent does through the IInstanceObjects
// view, with the object looked up once and the handler's answer (kept by the object, and here)
// and the code runner reached directly. Every instance of every stage comes through here.
void PerformTableEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t sub) {
    EventDispatch_Answer& last = EventDispatch_AnswerFor(objectIndex, type, sub);
    if (!EventDispatch_Holds(last, objectIndex, type, sub)) {
        const CObject* object = Object_Lookup(objectIndex);
        // No answer is kept: a missing object is silent, bad arguments report every time.
        if (object == nullptr || !ValidEventArguments(type, sub)) return;
        static_assert(EVENT_TYPE_LIMIT < EVENT_TYPE_COUNT, "every valid type has the object's kept answers");
        int32_t owner = -1;
        int32_t code = -1;
        if (!object->ResolveHandler(type, sub, &owner, &code)) owner = -1;
        CompiledEvent function = nullptr;
        if (owner >= 0 && World_Hooks().events.functionFinder != nullptr &&
            World_Hooks().events.codeRunner != nullptr &&
            World_Hooks().events.codeRunner == World_Hooks().events.functionRunner) {
            function = World_Hooks().events.functionFinder(code);
        }
        last = {
            true,    g_ObjectEventsGeneration, objectIndex, type, sub, owner, code, World_Hooks().events.functionRunner,
            function};
    }
    // Copies: the handler's own events replace the kept answer.
    const int32_t owner = last.owner;
    const int32_t code = last.code;
    if (owner < 0) return;
    const CompiledEvent function = EventDispatch_Function(last);
    RunHandler(type, sub, owner, [&] {
        if (function != nullptr) {
            Code_RunEventFunction(function, self, other);
        } else if (World_Hooks().events.codeRunner != nullptr) {
            World_Hooks().events.codeRunner(code, self, other);
        }
    });
}

} // namespace

bool Event_ActionRelative() {
    return g_actionRelative;
}
void Event_SetActionRelative(bool relative) {
    g_actionRelative = relative;
}

CurrentEvent Event_Current() {
    return g_current;
}
void Event_SetCurrent(const CurrentEvent& event) {
    Publish(event);
}
int32_t Event_DispatchDepth() {
    return g_depth;
}

void Event_SetNewRoom(int32_t code) {
    g_newRoom = code;
}
int32_t Event_NewRoom() {
    return g_newRoom;
}
void Event_SetRoomPersistent(bool persistent) {
    g_roomPersistent = persistent;
}
void Event_SetErrorAbort(bool on) {
    g_errorAbort = on;
}

void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t sub) {
    IInstanceObjects* objects = Instance_Objects();
    if (objects == nullptr) return;
    if (objects == Instance_ObjectTableView()) {
        PerformTableEvent(self, other, objectIndex, type, sub);
        return;
    }
    if (objects->Lookup(objectIndex) == nullptr || !ValidEventArguments(type, sub)) return;
    EventHandlerRef handler{};
    if (!objects->FindHandler(objectIndex, type, sub, handler)) return;
    RunHandler(type, sub, handler.ownerIndex, [&] { objects->RunCode(handler.codeIndex, self, other); });
}

void Event_PerformObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t sub) {
    if (type == EVENT_TYPE_CLEAN_UP) {
        if (g_errorAbort) return;
    } else if (RoomChangePending()) {
        bool persistent = (self != nullptr && self->persistent) || g_roomPersistent;
        if (!persistent || !PassesRoomChange(type)) return;
    }
    PerformEvent(self, other, objectIndex, type, sub);
}

void Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t sub) {
    if (self == nullptr) return;
    Event_PerformObject(self, other, self->object_index, type, sub);
}

void Event_PerformOwn(CInstance* self, int32_t type, int32_t sub) {
    // What Event_Perform does when no room change is pending, with the object table installed
    // and the answer kept with a function (which implies a handler); anything else goes its way.
    const int32_t objectIndex = self->object_index;
    if (!RoomChangePending() && type != EVENT_TYPE_CLEAN_UP && Instance_Objects() == Instance_ObjectTableView()) {
        const EventDispatch_Answer& answer = EventDispatch_AnswerFor(objectIndex, type, sub);
        if (EventDispatch_Holds(answer, objectIndex, type, sub)) {
            if (const CompiledEvent function = EventDispatch_Function(answer)) {
                RunHandler(type, sub, answer.owner, [&] { Code_RunEventFunction(function, self, self); });
                return;
            }
        }
    }
    Event_Perform(self, self, type, sub);
}

void Event_PerformInherited(CInstance* self, CInstance* other) {
    IInstanceObjects* objects = Instance_Objects();
    if (objects == nullptr || objects->Lookup(g_current.object) == nullptr) return;
    const int32_t parent = objects->ParentOf(g_current.object);
    if (parent < 0 || objects->Lookup(parent) == nullptr) return;
    Event_PerformObject(self, other, parent, g_current.type, g_current.number);
}

void Event_PerformAll(int32_t type, int32_t sub) {
    InstanceList* active = Instance_RoomLists().active;
    if (RoomChangePending() || active == nullptr) return;
    for (CInstance* instance = active->first; instance != nullptr;) {
        CInstance* following = instance->next;
        if (IsLive(instance)) Event_PerformObject(instance, instance, instance->object_index, type, sub);
        instance = following;
    }
}

void Event_PerformStage(int32_t type, int32_t sub) {
    uint64_t stage = Instance_BeginStage();
    InstanceList* active = Instance_RoomLists().active;
    if (active == nullptr) return;
    for (CInstance* instance = active->first; instance != nullptr;) {
        CInstance* following = instance->next;
        if (IsLive(instance) && Instance_InStage(instance, stage)) {
            Event_PerformObject(instance, instance, instance->object_index, type, sub);
        }
        instance = following;
    }
}

bool Event_DestroyInstance(CInstance* instance) {
    if (instance == nullptr || instance->marked || instance->destroy_done) return false;
    // Set before the events run, so that a Destroy handler destroying its own instance (or a
    // second destroy of the same id) does not run the events again.
    instance->destroy_done = 1;
    Event_Perform(instance, instance, 1, 0);
    Event_Perform(instance, instance, EVENT_TYPE_CLEAN_UP, 0);
    instance->marked = 1;
    Instance_SetDestroyCounter(Instance_DestroyCounter() + 1);
    return true;
}

// ---- timelines ------------------------------------------------------------------------

void Event_SetTimelineLookup(CTimeLine* (*lookup)(int32_t index)) {
    g_timelineLookup = lookup != nullptr ? lookup : &TimeLine_Data;
}

CTimeLine* Event_TimelineLookup(int32_t index) {
    return g_timelineLookup != nullptr ? g_timelineLookup(index) : nullptr;
}

void Timeline_PerformMoment(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t momentIndex) {
    if (RoomChangePending() || g_timelineLookup == nullptr) return;
    CTimeLine* timeline = g_timelineLookup(timelineIndex);
    if (timeline == nullptr) return;
    MomentEntry entry = timeline->GetEvent(momentIndex);
    if (entry.kind == MomentKind::None) return;
    WithCurrentEvent({EVENT_TYPE_TIMELINE, timeline->GetMomentTime(momentIndex), timelineIndex}, [&] {
        if (entry.kind == MomentKind::Script) {
            RValue result = make_undefined();
            Script_Perform(entry.index, self, other, 0, result, nullptr);
            RValue_Free(result);
        } else if (IInstanceObjects* objects = Instance_Objects()) {
            objects->RunCode(entry.index, self, other);
        }
    });
}

// ---- collisions (list mode) -----------------------------------------------------------

int32_t Event_CollisionPairsHandled() {
    return g_pairsHandled;
}

void Event_CollidePair(CInstance* a, CInstance* b) {
    bool solid = a->solid || b->solid;
    if (solid) {
        PutBack(a);
        PutBack(b);
    }
    int32_t bObject = b->object_index;
    int32_t aObject = a->object_index;
    Event_Perform(a, b, 4, bObject);
    Event_Perform(b, a, 4, aObject);
    if (solid) {
        a->StepPath();
        b->StepPath();
        a->SetPosition(a->x + a->hspeed, a->y + a->vspeed);
        b->SetPosition(b->x + b->hspeed, b->y + b->vspeed);
        if (World_Hooks().events.collisions.collide != nullptr && World_Hooks().events.collisions.collide(a, b)) {
            PutBack(a);
            PutBack(b);
        }
    }
}

void HandleCollision() {
    g_pairsHandled = 0;
    IInstanceObjects* objects = Instance_Objects();
    if (objects == nullptr || World_Hooks().events.collisions.pairCount == nullptr ||
        World_Hooks().events.collisions.pairAt == nullptr || World_Hooks().events.collisions.collide == nullptr) {
        return;
    }
    int32_t pairs = World_Hooks().events.collisions.pairCount();
    for (int32_t p = 0; p < pairs; ++p) {
        int32_t first = -1;
        int32_t second = -1;
        bool enabled = false;
        if (!World_Hooks().events.collisions.pairAt(p, &first, &second, &enabled) || !enabled) continue;
        if (objects->Lookup(second) == nullptr || objects->InstanceCount(first, false) == 0) continue;
        uint64_t stage = Instance_BeginStage();
        // Counts are read on every round: handlers may add instances (their stamps keep them
        // out of this stage) but never free one while the stage runs.
        for (int32_t i = 0; i < objects->InstanceCount(first, false); ++i) {
            CInstance* a = objects->InstanceAt(first, false, i);
            if (a == nullptr || !IsLive(a) || !Instance_InStage(a, stage)) continue;
            for (int32_t j = 0; j < objects->InstanceCount(second, false); ++j) {
                CInstance* b = objects->InstanceAt(second, false, j);
                if (b == nullptr || b == a || !IsLive(b) || !Instance_InStage(b, stage)) continue;
                if (!IsLive(a)) break;
                if (!World_Hooks().events.collisions.collide(a, b)) continue;
                ++g_pairsHandled;
                Event_CollidePair(a, b);
            }
        }
    }
}
