// The world's services in the program: the queued game load of the step's first stage and of
// the new-room code -300, the path table's start-up reset, the motion-planning grids and the
// sprite table freed at shutdown, and the asset names of the resource tables.
#pragma once

#include "app/Main_Services.h"

void Main_InstallWorldServices(RunnerServices& services);
