// The per-frame step: the stages of one step of the current room, in their fixed order.
//
// Every stage that performs events on many instances takes a new creation stamp, so instances
// created during a stage wait for the next one. The pending instance lists (activations,
// object changes, depth changes) are applied after every stage, and the step stops after the
// stage in which a room change was requested. Stages whose owning subsystem is not part of the
// runner yet are named empty hooks (Step_Hook*), kept in their place in the order.
#pragma once

#include <cstdint>

class CInstance;

// One step of the current room; does nothing without a current room.
void DoAStep();

// The stages (each uses the current room).
void UpdateActiveLists();
void HandleStep(int32_t sub); // 1 Begin Step, 0 Step, 2 End Step
void HandleAlarm();
bool HandleInstanceMovement(bool any_path); // true when a physics world stepped
void HandleOther();
void Run_AdvanceAnimation(CInstance* instance);

// Completed steps since the game started, and the microseconds between the last two steps.
int32_t Step_Count();
void Step_SetCount(int32_t count);
int64_t Step_Delta();
// Automatic drawing (on by default): the drawing stage runs only while it is on.
void Step_SetAutomaticDraw(bool on);
bool Step_AutomaticDraw();

// Hooks of the stages whose owners are not part of the runner yet: each is an empty function.
void Step_HookGarbagePass();
void Step_HookInput();
void Step_HookNetwork();
void Step_HookTimelines();
void Step_HookKeyboard();
void Step_HookJoystick();
void Step_HookMouse();
void Step_HookAsync();
void Step_HookParticles();
void Step_HookViewsAndScrolling();
