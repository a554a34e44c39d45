#include "world/Step_Main.h"

#include "core/Support_Timer.h"
#include "gamefile/Game_Data.h"
#include "gamefile/Game_Options.h"
#include "resources/Sprite_Main.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Objects.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/Step_Internal.h"
#include "world/Variable_Instance_BuiltIn.h"
#include "world/World_Hooks.h"

#include <cmath>

namespace {

int32_t s_stepCount = 0;
int64_t s_previousStepTime = 0;
int64_t s_stepDelta = 0;
bool s_automaticDraw = true;
bool s_mainWindowActive = true;
// The active list's order as the step's walks last saw it (Step_WalkList).
Step_ListCopy s_activeCopy;

// clang-format off
const char* const kProfilerMarkerNames[STEP_PROFILER_MARKER_COUNT] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
    "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame",
};
// clang-format on

bool RoomChangeRequested() {
    return Event_NewRoom() != EVENT_NO_NEW_ROOM;
}

// Applies the pending lists, then tells whether the step must stop for a room change.
bool ApplyAndStopOnChange() {
    UpdateActiveLists();
    return RoomChangeRequested();
}

void Call(void (*hook)()) {
    if (hook != nullptr) hook();
}

void BarBegin(const StepBar& bar) {
    const FrameDiagnostics& diagnostics = World_Hooks().diagnostics;
    if (diagnostics.barBegin != nullptr) diagnostics.barBegin(bar.colour, bar.name);
}
void BarEnd() {
    Call(World_Hooks().diagnostics.barEnd);
}

bool HasShape(const CInstance* instance) {
    return instance->sprite_index >= 0 || instance->mask_index >= 0;
}

bool FreezesWhileInactive() {
    return Game_Data().options.Has(OPTION_FREEZE_WHILE_INACTIVE);
}

// The drawing stage: the graphics layer's room drawing when installed, else the draw events.
void DrawStage() {
    if (World_Hooks().step.drawRoom != nullptr) {
        World_Hooks().step.drawRoom();
    } else {
        Event_PerformStage(8, 0);
    }
}

// The image speed of one step: in version-2 mode a sprite's playback speed scales it, per game
// frame (speed type 1) or per second at the game speed.
double AnimationStep(const CInstance* instance) {
    if (!Instance_Version2Mode()) return instance->image_speed;
    const CSprite* sprite = Sprite_Data(instance->sprite_index);
    if (sprite == nullptr) return instance->image_speed;
    if (sprite->speed_type == 1) return instance->image_speed * sprite->playback_speed;
    const double fps = Run_GameSpeedTimer().GetFPS();
    if (fps == 0.0) return 0.0;
    return static_cast<double>(instance->image_speed) * static_cast<double>(sprite->playback_speed) / fps;
}

} // namespace

const char* Step_ProfilerMarkerName(int32_t index) {
    if (index < 0 || index >= STEP_PROFILER_MARKER_COUNT) return nullptr;
    return kProfilerMarkerNames[index];
}

int32_t Step_Count() {
    return s_stepCount;
}
void Step_SetCount(int32_t count) {
    s_stepCount = count;
}
int64_t Step_Delta() {
    return s_stepDelta;
}
void Step_ClearChangeLists() {
    Instance_PendingObjectChanges().Clear();
    Instance_PendingDepthChanges().Clear();
}

void Step_SetAutomaticDraw(bool on) {
    s_automaticDraw = on;
}
bool Step_AutomaticDraw() {
    return s_automaticDraw;
}
void Step_SetMainWindowActive(bool active) {
    s_mainWindowActive = active;
}
bool Step_MainWindowActive() {
    return s_mainWindowActive;
}

void UpdateActiveLists() {
    FrameProfileScope profile(PROFILE_UPDATE_ACTIVE_LISTS);
    Instance_ApplyPendingLists();
}

void Run_AdvanceAnimation(CInstance* instance) {
    instance->image_index = static_cast<float>(instance->image_index + AnimationStep(instance));
    const int32_t count = instance->GetImageNumber();
    // Without images there is no animation to end.
    if (count <= 0) return;
    bool ended = false;
    if (static_cast<int32_t>(std::trunc(instance->image_index)) >= count) {
        instance->image_index -= static_cast<float>(count);
        ended = true;
    } else if (instance->image_index < 0) {
        instance->image_index += static_cast<float>(count);
        ended = true;
    }
    // Single-image sprites end their animation every step: with the object table installed and
    // no object handling the event, the dispatch is skipped (it would find no handler).
    if (ended && (Instance_Objects() != Instance_ObjectTableView() || Object_AnyHandler(7, 7)))
        Event_Perform(instance, instance, 7, 7);
}

void HandleStep(int32_t sub) {
    FrameProfileScope profile(PROFILE_HANDLE_STEP);
    const uint64_t stage = Instance_BeginStage();
    Step_ForListedInstances(3, sub, stage, [sub](CInstance* instance) { Event_PerformOwn(instance, 3, sub); });
}

void HandleAlarm() {
    FrameProfileScope profile(PROFILE_HANDLE_ALARM);
    const uint64_t stage = Instance_BeginStage();
    for (int32_t alarm = 0; alarm < INSTANCE_ALARM_COUNT; ++alarm) {
        Step_ForListedInstances(2, alarm, stage, [alarm](CInstance* instance) {
            if (instance->alarm[alarm] < 0) return;
            --instance->alarm[alarm];
            if (instance->alarm[alarm] == 0) Event_Perform(instance, instance, 2, alarm);
        });
    }
}

bool HandleInstanceMovement(bool any_path) {
    FrameProfileScope profile(PROFILE_HANDLE_INSTANCE_MOVEMENT);
    CRunningRoom* room = Room_Current();
    if (room != nullptr && World_Hooks().step.physicsStep != nullptr) {
        const double speed = Instance_Version2Mode() ? Run_GameSpeedTimer().GetFPS() : room->speed;
        if (World_Hooks().step.physicsStep(room, speed, any_path)) return true;
    }
    const uint64_t stage = Instance_BeginStage();
    InstanceList* active = Instance_RoomLists().active;
    if (active == nullptr) return false;
    Step_WalkList(*active, s_activeCopy, [stage](CInstance* instance) {
        if (Step_Live(instance)) {
            // Friction, gravity and paths are rare among many moving instances: each is called
            // only when it has something to do (each does nothing otherwise).
            if (instance->friction != 0.0f || instance->gravity != 0.0f) instance->ApplyFrictionGravity();
            if (instance->path_index >= 0 && instance->StepPath() && Instance_InStage(instance, stage)) {
                Event_Perform(instance, instance, 7, 8);
            }
            // Still instances keep their place (a NaN coordinate still counts as a move).
            if (instance->hspeed != 0.0f || instance->vspeed != 0.0f || instance->x != instance->x ||
                instance->y != instance->y) {
                instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
            }
        }
    });
    return false;
}

void HandleOther() {
    FrameProfileScope profile(PROFILE_HANDLE_OTHER);
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return;
    const float width = static_cast<float>(room->width);
    const float height = static_cast<float>(room->height);

    // Outside Room: once per exit.
    uint64_t stage = Instance_BeginStage();
    Step_ForListedInstances(7, 0, stage, [&](CInstance* instance) {
        bool inside;
        if (HasShape(instance)) {
            Collision_EnsureBox(instance);
            inside = static_cast<float>(instance->bbox_right) >= 0 &&
                     static_cast<float>(instance->bbox_left) <= width &&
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
    Step_ForListedInstances(7, 1, stage, [&](CInstance* instance) {
        bool crossing;
        if (HasShape(instance)) {
            Collision_EnsureBox(instance);
            crossing =
                !(static_cast<float>(instance->bbox_left) >= 0 && static_cast<float>(instance->bbox_right) <= width &&
                  static_cast<float>(instance->bbox_top) >= 0 && static_cast<float>(instance->bbox_bottom) <= height);
        } else {
            crossing = instance->x < 0 || instance->x > width || instance->y < 0 || instance->y > height;
        }
        if (crossing) Event_Perform(instance, instance, 7, 1);
    });

    Step_HandleViewEvents(room);
}

void DoAStep() {
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return;

    const int64_t now = Timing_Time();
    s_stepDelta = now - s_previousStepTime;
    s_previousStepTime = now;
    Variable_InstanceState().delta_time = s_stepDelta;

    BarBegin(STEP_BAR_GARBAGE);
    Call(World_Hooks().step.garbagePass);
    BarEnd();

    Call(World_Hooks().step.reapplyGraphicsState);
    Call(World_Hooks().step.loadQueuedGame);
    // A loaded game replaces the rooms: the step goes on in the loaded current room.
    room = Room_Current();
    if (room == nullptr) return;

    BarBegin(STEP_BAR_INPUT);
    Call(World_Hooks().step.input);
    BarEnd();

    // A frozen game still polls input above; nothing else of the step runs.
    if (!s_mainWindowActive && FreezesWhileInactive()) return;

    // The draw-request pass (draw event 65 on request) has no trigger in this program and is
    // not part of the step.
    BarBegin(STEP_BAR_UPDATE);

    // Remember the previous position and image, then animate; note the timelines and paths.
    bool any_timeline = false;
    bool any_path = false;
    Step_WalkList(room->active, s_activeCopy, [&](CInstance* instance) {
        instance->xprevious = instance->x;
        instance->yprevious = instance->y;
        Run_AdvanceAnimation(instance);
        if (instance->timeline_running && instance->timeline_index >= 0) any_timeline = true;
        if (instance->path_index >= 0) any_path = true;
    });

    // Every early return below closes the "Update" bar first.
    auto stop = [] {
        if (!ApplyAndStopOnChange()) return false;
        BarEnd();
        return true;
    };

    room->RemoveMarkedInstances();
    HandleStep(1);
    if (stop()) return;

    // One stage: the network processing, then the Steam tick.
    Call(World_Hooks().step.network);
    Call(World_Hooks().step.steamTick);
    if (stop()) return;

    if (any_timeline) Run_StepTimelines();
    if (stop()) return;

    HandleAlarm();
    if (stop()) return;

    Call(World_Hooks().step.keyboard);
    if (stop()) return;
    Call(World_Hooks().step.joystick);
    if (stop()) return;
    Call(World_Hooks().step.mouse);
    if (stop()) return;

    HandleStep(0);
    if (stop()) return;

    const bool physics_stepped = HandleInstanceMovement(any_path);
    if (stop()) return;

    HandleOther();
    if (stop()) return;

    Run_AsyncStage();
    if (stop()) return;

    if (!physics_stepped) {
        {
            FrameProfileScope profile(PROFILE_HANDLE_COLLISION);
            HandleCollision();
        }
        if (stop()) return;
    }

    HandleStep(2);
    if (stop()) return;

    Call(World_Hooks().step.particles);
    BarEnd();

    BarBegin(STEP_BAR_DRAW);
    room->RemoveMarkedInstances();
    if (s_automaticDraw) {
        DrawStage();
        UpdateActiveLists();
    }
    BarEnd();

    BarBegin(STEP_BAR_SCROLL);
    Call(World_Hooks().step.updateViews);
    room->ScrollBackgrounds();
    Call(World_Hooks().step.animateLayers);
    UpdateActiveLists();
    ++s_stepCount;
    BarEnd();
}
