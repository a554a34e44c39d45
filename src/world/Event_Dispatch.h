// Event dispatch: every event of every instance reaches its code through PerformEvent.
//
// The dispatcher filters events while a room change is pending, finds the handler through
// the object's parent chain (IInstanceObjects::FindHandler), refuses to nest deeper than 32
// dispatches, publishes the running event in the three current-event globals (mirrored into
// the runtime-error context so that reports name it) and runs the handler's code.
//
// Walks built on it: every instance of the room (Event_PerformAll), one stage of the step
// with its creation stamp (Event_PerformStage), the collision stage in list mode
// (HandleCollision) and one timeline moment (Timeline_PerformMoment).
#pragma once

#include "world/World_Hooks.h"

#include <cstdint>

class CInstance;
class CTimeLine;

constexpr int32_t EVENT_DISPATCH_DEPTH_LIMIT = 32;
constexpr int32_t EVENT_TYPE_LIMIT = 14; // types above this are invalid
constexpr int32_t EVENT_TYPE_CLEAN_UP = 12;
constexpr int32_t EVENT_TYPE_TIMELINE = 100000; // the current event type while a moment runs
constexpr int32_t EVENT_NO_NEW_ROOM = -1;

// The current event: what the event_type, event_number and event_object variables read.
struct CurrentEvent {
    int32_t type;
    int32_t number;
    int32_t object;
};
CurrentEvent Event_Current();
void Event_SetCurrent(const CurrentEvent& event);
int32_t Event_DispatchDepth();

// The action library's relative flag. Every event's code (and every timeline moment) runs with
// it cleared, and the value it had is put back afterwards.
bool Event_ActionRelative();
void Event_SetActionRelative(bool relative);

// Room state the filter consults: the pending new-room code (-1: no change pending) and the
// current room's persistent flag. Without room lists (Instance_SetRoomLists) there is no room.
void Event_SetNewRoom(int32_t code);
int32_t Event_NewRoom();
void Event_SetRoomPersistent(bool persistent);
// Set while a runtime error ends a run started in player mode: Clean Up is skipped.
void Event_SetErrorAbort(bool on);

// The dispatcher core: the handler of (type, sub) for objectIndex through the parents.
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t sub);
// The room-change filter in front of PerformEvent.
void Event_PerformObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t sub);
// Event_PerformObject with self's object; a null self does nothing.
void Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t sub);
// Event_Perform(self, self, type, sub) for the walks over many instances: a handler kept with its
// compiled function is run straight from the kept answer.
void Event_PerformOwn(CInstance* self, int32_t type, int32_t sub);
// event_inherited: the running event again, for the parent of the current event object.
void Event_PerformInherited(CInstance* self, CInstance* other);
// The event on every live instance of the active list (first to last), self = other.
void Event_PerformAll(int32_t type, int32_t sub);
// A step stage: takes a new creation stamp S, then performs the event on every live
// instance of the active list whose creation stamp is at most S.
void Event_PerformStage(int32_t type, int32_t sub);

// Destroys an instance once: the first call runs Destroy and Clean Up, marks it and counts
// it; later calls (and calls for an instance already marked) do nothing and give false.
bool Event_DestroyInstance(CInstance* instance);

// ---- timelines ------------------------------------------------------------------------

// The timeline look-up: tests install their own; null restores the timeline table's
// TimeLine_Data, which the program keeps.
void Event_SetTimelineLookup(CTimeLine* (*lookup)(int32_t index));
// The timeline of an index through the installed look-up (null when there is none).
CTimeLine* Event_TimelineLookup(int32_t index);
void Timeline_PerformMoment(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t momentIndex);

// ---- collisions (list mode) -----------------------------------------------------------

// The collision stage in list mode.
void HandleCollision();
// Pairs whose instances overlapped in the last stage.
int32_t Event_CollisionPairsHandled();
// Steps 2 to 4 of a colliding pair: solid put-back, both collision events, re-step.
void Event_CollidePair(CInstance* a, CInstance* b);
