// The missiles of the shot-type A bomb (obj_velkaA_bomb_1_l and obj_velkaA_bomb_1_r): they differ
// only in the way they curl.
#pragma once

#include "Game_Code.h"

namespace game {

void BombA_MissileCreate(CInstance* self);
// One unpaused step of a missile that turns by `turn` degrees a step after its 30th.
void BombA_MissileStep(CInstance* self, CInstance* other, double turn);

} // namespace game
