// The two shields (obj_shield_start at every player creation, obj_shield_bomb at a bomb start):
// each follows the player, turns 8 degrees a step, fades out over its last 50 steps and ends.
#pragma once

#include "Game_Code.h"

namespace game {

struct ShieldLife {
    double fadeAfter; // steps at full opacity
    double end;       // the step on which it ends
};

void Shield_Create(CInstance* self);
void Shield_Step(const ShieldLife& life, CInstance* self, CInstance* other);

} // namespace game
