// The particle service in the program: its start-up, shutdown and texture steps, the frame's
// particle stage and the room start and end calls. The room drawing pass draws the automatically
// drawn systems at their depths among the instances.
#pragma once

#include "app/Main_Services.h"

// The frame's particle stage and the room start and end calls.
void Main_InstallParticleHooks();
