// The per-frame step: the stages of one step of the current room, in their fixed order.
//
// Every stage that performs events on many instances takes a new creation stamp, so instances
// created during a stage wait for the next one. The pending instance lists (activations,
// object changes, depth changes) are applied after every stage, and the step stops after the
// stage in which a room change was requested.
//
// Stages owned by other subsystems (input, network, particles, views, the garbage pass,
// physics, the debug overlay's timing bars and the profiler's markers) are reached through one
// table of hooks (StepHooks) that those subsystems install; an empty entry does nothing, and
// every call keeps its place in the order.
#pragma once

#include "world/World_Hooks.h"

#include <cstdint>

class CInstance;
class CRunningRoom;

// One step of the current room; does nothing without a current room.
void DoAStep();

// The stages (each uses the current room).
void UpdateActiveLists();
void HandleStep(int32_t sub); // 1 Begin Step, 0 Step, 2 End Step
void HandleAlarm();
bool HandleInstanceMovement(bool any_path); // true when a physics world stepped
void HandleOther();
void Run_AdvanceAnimation(CInstance* instance);
// Moves every running timeline of the active instances and fires the moments it passes.
void Run_StepTimelines();
// The asynchronous stage: cross-thread calls, the HTTP check, finished buffer saves and loads,
// then the pending request list (Async_Requests.h); see Step_Async.cpp.
void Run_AsyncStage();
// Performs asynchronous event (7, sub) on the live instances listed for it, with async_load
// reading `map_id` while it runs. Only the asynchronous event numbers the runner raises
// (60-64, 67, 69-75) are performed; any other number does nothing.
void Step_PerformAsyncEvent(int32_t sub, int32_t map_id);
// Performs the networking event (7, 68) the same way; the network code raises it directly, not
// through the pending request list.
void Step_PerformNetworkEvent(int32_t map_id);

// Completed steps since the game started, and the microseconds between the last two steps.
int32_t Step_Count();
void Step_SetCount(int32_t count);
int64_t Step_Delta();
// Empties the pending object-change and depth-change lists (start-up and game preparation: no
// instance of an earlier game stays listed).
void Step_ClearChangeLists();
// Automatic drawing (on by default): the drawing stage runs only while it is on.
void Step_SetAutomaticDraw(bool on);
bool Step_AutomaticDraw();
// Whether the main window is the active window (the window layer keeps it; true until told
// otherwise). While it is not and the game freezes while inactive, a step only polls input.
void Step_SetMainWindowActive(bool active);
bool Step_MainWindowActive();

// The timing bars of the debug overlay that the step opens (name and colour).
struct StepBar {
    const char* name;
    uint32_t colour;
};
constexpr StepBar STEP_BAR_GARBAGE{"Garbage Collector", 0xFF808080u};
constexpr StepBar STEP_BAR_INPUT{"IO&Ruvo", 0xFF00FF00u};
constexpr StepBar STEP_BAR_UPDATE{"Update", 0xFF0000FFu};
constexpr StepBar STEP_BAR_DRAW{"Draw", 0xFF00FFFFu};
constexpr StepBar STEP_BAR_SCROLL{"Scroll", 0xFF008080u};

// The runner's own profiler markers (kind 6) and their names in the profiler's dump.
enum StepProfilerMarker : int32_t {
    PROFILE_HANDLE_COLLISION = 0,
    PROFILE_HANDLE_STEP = 4,
    PROFILE_HANDLE_INSTANCE_MOVEMENT = 5,
    PROFILE_PHYSICS_WORLD_UPDATE = 6,
    PROFILE_UPDATE_ACTIVE_LISTS = 7,
    PROFILE_HANDLE_ALARM = 8,
    PROFILE_HANDLE_OTHER = 10,
    PROFILE_PARTICLE_SYSTEM_UPDATE_ALL = 11,
    PROFILE_DO_A_STEP = 21,
};
constexpr int32_t STEP_PROFILER_MARKER_COUNT = 27;
// The name of marker `index`, or null outside 0..26.
const char* Step_ProfilerMarkerName(int32_t index);
