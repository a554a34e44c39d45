#include "world/Step_Main.h"

#include "core/Support_Timer.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Event_Lists.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"
#include "world/Room_Main.h"

#include <cmath>

namespace {

int32_t s_stepCount = 0;
int64_t s_previousStepTime = 0;
int64_t s_stepDelta = 0;
bool s_automaticDraw = true;

bool Live(const CInstance* instance) {
    return !instance->marked && !instance->deactivated;
}

bool RoomChangeRequested() {
    return Event_NewRoom() != EVENT_NO_NEW_ROOM;
}

// Performs (type, sub) on the live instances of every object listed for the event, skipping
// instances created during this stage. The object's list is read by index because handlers
// may create instances (which join it) while it is walked.
template <typename Visit>
void ForListedInstances(int32_t type, int32_t sub, uint64_t stage, Visit&& visit) {
    for (int32_t object_index : ObjectLists_Get(type, sub)) {
        CObject* object = Object_Lookup(object_index);
        if (object == nullptr) continue;
        const ObjectInstanceList& list = object->Instances();
        for (size_t i = 0; i < list.size(); ++i) {
            CInstance* instance = list[i];
            if (instance == nullptr || !Live(instance) || !Instance_InStage(instance, stage)) continue;
            visit(instance);
        }
    }
}

bool HasShape(const CInstance* instance) {
    return instance->sprite_index >= 0 || instance->mask_index >= 0;
}

// Performs the draw events of the room; the room drawing pass belongs to the graphics layer.
void DrawRoomEvents() {
    Event_PerformStage(8, 0);
}

} // namespace

void Step_HookGarbagePass() {}
void Step_HookInput() {}
void Step_HookNetwork() {}
void Step_HookTimelines() {}
void Step_HookKeyboard() {}
void Step_HookJoystick() {}
void Step_HookMouse() {}
void Step_HookAsync() {}
void Step_HookParticles() {}
void Step_HookViewsAndScrolling() {}

int32_t Step_Count() {
    return s_stepCount;
}
void Step_SetCount(int32_t count) {
    s_stepCount = count;
}
int64_t Step_Delta() {
    return s_stepDelta;
}
void Step_SetAutomaticDraw(bool on) {
    s_automaticDraw = on;
}
bool Step_AutomaticDraw() {
    return s_automaticDraw;
}

void UpdateActiveLists() {
    Instance_ApplyPendingLists();
}

void Run_AdvanceAnimation(CInstance* instance) {
    instance->image_index += instance->image_speed;
    const int32_t count = instance->GetImageNumber();
    // Without images there is no animation to end.
    if (count <= 0) return;
    if (static_cast<int32_t>(std::trunc(instance->image_index)) >= count) {
        instance->image_index -= static_cast<float>(count);
        Event_Perform(instance, instance, 7, 7);
    } else if (instance->image_index < 0) {
        instance->image_index += static_cast<float>(count);
        Event_Perform(instance, instance, 7, 7);
    }
}

void HandleStep(int32_t sub) {
    const uint64_t stage = Instance_BeginStage();
    ForListedInstances(3, sub, stage, [sub](CInstance* instance) { Event_Perform(instance, instance, 3, sub); });
}

void HandleAlarm() {
    const uint64_t stage = Instance_BeginStage();
    for (int32_t alarm = 0; alarm < INSTANCE_ALARM_COUNT; ++alarm) {
        ForListedInstances(2, alarm, stage, [alarm](CInstance* instance) {
            if (instance->alarm[alarm] < 0) return;
            --instance->alarm[alarm];
            if (instance->alarm[alarm] == 0) Event_Perform(instance, instance, 2, alarm);
        });
    }
}

bool HandleInstanceMovement(bool) {
    // No physics world exists yet, so instances always move themselves.
    const uint64_t stage = Instance_BeginStage();
    InstanceList* active = Instance_RoomLists().active;
    if (active == nullptr) return false;
    for (CInstance* instance = active->first; instance != nullptr;) {
        CInstance* following = instance->next;
        if (Live(instance)) {
            instance->ApplyFrictionGravity();
            if (instance->StepPath() && Instance_InStage(instance, stage)) {
                Event_Perform(instance, instance, 7, 8);
            }
            instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
        }
        instance = following;
    }
    return false;
}

void HandleOther() {
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return;
    const float width = static_cast<float>(room->width);
    const float height = static_cast<float>(room->height);

    // Outside Room: once per exit.
    uint64_t stage = Instance_BeginStage();
    ForListedInstances(7, 0, stage, [&](CInstance* instance) {
        bool inside;
        if (HasShape(instance)) {
            Collision_EnsureBox(instance);
            inside = static_cast<float>(instance->bbox_right) >= 0 && static_cast<float>(instance->bbox_left) <= width &&
                     static_cast<float>(instance->bbox_bottom) >= 0 && static_cast<float>(instance->bbox_top) <= height;
        } else {
            inside = instance->x >= 0 && instance->x <= width && instance->y >= 0 && instance->y <= height;
        }
        if (inside) {
            instance->outside_room = 0;
        } else {
            if (!instance->outside_room) Event_Perform(instance, instance, 7, 0);
            instance->outside_room = 1;
        }
    });

    // Intersect Boundary: every step the shape is not wholly inside.
    stage = Instance_BeginStage();
    ForListedInstances(7, 1, stage, [&](CInstance* instance) {
        bool crossing;
        if (HasShape(instance)) {
            Collision_EnsureBox(instance);
            crossing = !(static_cast<float>(instance->bbox_left) >= 0 && static_cast<float>(instance->bbox_right) <= width &&
                         static_cast<float>(instance->bbox_top) >= 0 && static_cast<float>(instance->bbox_bottom) <= height);
        } else {
            crossing = instance->x < 0 || instance->x > width || instance->y < 0 || instance->y > height;
        }
        if (crossing) Event_Perform(instance, instance, 7, 1);
    });
    // The view events belong to the views, which are not part of the runner yet.
}

void DoAStep() {
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return;

    const int64_t now = Timing_Time();
    s_stepDelta = now - s_previousStepTime;
    s_previousStepTime = now;

    Step_HookGarbagePass();
    Step_HookInput();

    // Remember the previous position and image, then animate.
    for (CInstance* instance = room->active.first; instance != nullptr;) {
        CInstance* following = instance->next;
        instance->xprevious = instance->x;
        instance->yprevious = instance->y;
        Run_AdvanceAnimation(instance);
        instance = following;
    }

    room->RemoveMarkedInstances();
    HandleStep(1);
    UpdateActiveLists();
    if (RoomChangeRequested()) return;

    Step_HookNetwork();
    UpdateActiveLists();
    if (RoomChangeRequested()) return;

    Step_HookTimelines();
    UpdateActiveLists();
    if (RoomChangeRequested()) return;

    HandleAlarm();
    UpdateActiveLists();
    if (RoomChangeRequested()) return;

    Step_HookKeyboard();
    UpdateActiveLists();
    if (RoomChangeRequested()) return;
    Step_HookJoystick();
    UpdateActiveLists();
    if (RoomChangeRequested()) return;
    Step_HookMouse();
    UpdateActiveLists();
    if (RoomChangeRequested()) return;

    HandleStep(0);
    UpdateActiveLists();
    if (RoomChangeRequested()) return;

    const bool physics_stepped = HandleInstanceMovement(false);
    UpdateActiveLists();
    if (RoomChangeRequested()) return;

    HandleOther();
    UpdateActiveLists();
    if (RoomChangeRequested()) return;

    Step_HookAsync();
    UpdateActiveLists();
    if (RoomChangeRequested()) return;

    if (!physics_stepped) {
        HandleCollision();
        UpdateActiveLists();
        if (RoomChangeRequested()) return;
    }

    HandleStep(2);
    UpdateActiveLists();
    if (RoomChangeRequested()) return;

    Step_HookParticles();

    room->RemoveMarkedInstances();
    if (s_automaticDraw) {
        DrawRoomEvents();
        UpdateActiveLists();
    }

    Step_HookViewsAndScrolling();
    UpdateActiveLists();
    ++s_stepCount;
}
