// The glide both boss-movement scripts start: friction 0.1, a speed from 3 to 4 and a direction
// from the range that the boss's position picks, the speed drawn first (replays rely on the two
// draws and their order).
#pragma once

#include "Game_Code.h"

namespace game {

struct DirectionRange {
    double low, high;
};

// The range row by the boss's y (above the band, below it, in it), the column given: 0 toward
// larger x, 1 the middle, 2 toward smaller x.
DirectionRange BossMoveRange(double y, int column);
// The column of an x against the band [low, high] (tolerant comparisons).
int BossMoveColumn(double x, double low, double high);
// Sets friction, speed and direction; the direction from the range.
void BossGlide(CInstance* self, DirectionRange range);

} // namespace game
