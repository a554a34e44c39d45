// Room views as the frame sees them: the view variables of scripts, the per-frame follow step
// and port table (Room_UpdateViews), and the window size a room asks for at its start.
//
// A view index from a script outside 0..7 reads and writes view 0. Without a running room the
// variables read 0 and writes are dropped.
#pragma once

#include "core/Value_RValue.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <cstdint>

class CRunningRoom;

bool View_GetVariable(ViewVariable which, int32_t index, RValue& out);
bool View_SetVariable(ViewVariable which, int32_t index, const RValue& value);

// The index of the view being drawn (view_current); 0 outside the drawing pass.
int32_t View_Current();
void View_SetCurrent(int32_t index);

// Views follow their targets (cameras in version-2 mode), then the window-to-room table and
// the port scale are filled from the visible views.
void Room_UpdateViews(CRunningRoom* room);

// The window size a room asks for: the union of its visible ports from the origin (at least
// 8 x 8) with views on, else the room's size; limited to the display.
void Room_WindowSizeFor(const CRunningRoom* room, int32_t* width, int32_t* height);
// Sizes the screen (viewport and projection) to the room when that size differs from the
// window's requested size; the window itself keeps its size.
void Room_SetWindowSize(CRunningRoom* room);
// The same for the current room (nothing without one): the run's sizing at each room start.
void Room_SetWindowSizeToCurrent();
// Version-2 mode: the region view `view` of the current room shows, as its camera's corners;
// false without a current room, for a view outside 0..7 or a view without camera.
bool View_CameraRegion(int32_t view, StepViewCorners* corners);
