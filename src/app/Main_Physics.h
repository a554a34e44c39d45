// The physics world in the program: rooms make their worlds and instances their bodies, the
// movement stage of a physics room steps its world, the phy_ variables read and write bodies, and
// the world hash takes in every body and particle.
#pragma once

#include "app/Main_Services.h"

void Main_InstallPhysicsHooks();
