// The particle service in the program: its start-up, shutdown and texture steps, the frame's
// particle stage, the room start and end calls, and (until the room drawing pass exists) a
// drawing stage that draws the automatically drawn systems at their depths among the
// instances' Draw events.
#pragma once

#include "app/Main_Services.h"

// The frame's particle stage, the drawing stage and the room start and end calls.
void Main_InstallParticleHooks();

// The drawing stage until the room drawing pass exists: the Draw events of the room's live
// instances, greatest depth first, each preceded by the particle systems deeper than it, then
// the remaining systems.
void Main_DrawEventsAndParticles();
