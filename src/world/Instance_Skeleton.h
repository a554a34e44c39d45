// What the world asks of the skeletal-animation code about an instance whose sprite is a
// skeleton sprite: its skeleton state (made on first use, freed with the instance or when it
// changes sprite, cloned when the instance is copied), the frame count of its main animation, and
// the collision tests that pose the state at the instance's frame, position, scales and angle and
// test its bounding polygons. Without hooks installed instances keep no skeleton state.
#pragma once

#include "resources/Sprite_Class.h"
#include "world/World_Hooks.h"

#include <cstdint>

class CInstance;

// Frees the instance's skeleton state, if any.
void Instance_FreeSkeleton(CInstance* instance);
