// The player object that `playerChoice` names, as the loading transition and the death sequence
// create it.
#pragma once

#include "Game_Code.h"

namespace game {

// Creates the player of `playerChoice` (0 obj_player_velkaA, 1 obj_player_velkaB,
// 2 obj_player_velkaC, 3 obj_player_torvi, tested in that order) at (x, y). False, with nothing
// created, for any other value.
bool Player_CreateChosen(CInstance* self, CInstance* other, double x, double y);

} // namespace game
