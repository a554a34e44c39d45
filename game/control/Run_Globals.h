// The run's values that both Game Start and the game room's run reset set, in their order.
#pragma once

#include "Game_Code.h"

namespace game {

// `value` 10000; the boss bar full (health 100, kind 0, one bar); the pieces, graze, collection
// bonus, pause and next-bonus counters at 0.
void RunGlobals_ResetScoring();
// The bonus display, combo and death flags at 0; three pieces per life and per bomb.
void RunGlobals_ResetPieces();

} // namespace game
