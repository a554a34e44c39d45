// The world's services in the program: the queued game load of the step's first stage and of
// the new-room code -300, the path table's start-up reset, the motion-planning grids and the
// sprite table freed at shutdown, and the asset names of the resource tables.
#pragma once

#include "app/Main_Services.h"

// The step's queued game load, the run's load hook and the asset finders of the constants,
// installed once for the process.
void Main_InstallWorldHooks();
// The sections of a saved game other subsystems own: the cameras and the virtual buttons. Room
// layers have no section owner in this runner, so rooms are saved with no layers.
void Main_InstallGameSaveHooks();
// The shutdown step of the timeline table: the timelines, then the paths.
void Main_FreeTimelinesAndPaths();
