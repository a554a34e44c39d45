/*
 * Turns a boss's position into a range of directions and starts a glide in it: BossMoveColumn's
 * result selects the column that BossMoveRange reads, and BossGlide draws from the range returned.
 */
#include "scripts/Boss_Move.h"

#include "builtins/Builtin_Direct_Math.h"

namespace game {

namespace {

// Rows: y below 100 (glide down), y above 120 (glide up); columns as BossMoveColumn gives them.
constexpr DirectionRange kRanges[2][3] = {
    {{270, 360}, {180, 360}, {180, 270}},
    {{0, 90}, {0, 180}, {90, 180}},
};
constexpr DirectionRange kAnyDirection{0, 360};

} // namespace

DirectionRange BossMoveRange(double y, int column) {
    // Column must be 0 to 2, as it indexes the row directly. Example: y 90 with column 0 gives 270
    // to 360, down and to the right.
    if (Below(y, 100)) return kRanges[0][column];
    if (Above(y, 120)) return kRanges[1][column];
    return kAnyDirection;
}

int BossMoveColumn(double x, double low, double high) {
    if (Below(x, low)) return 0;
    if (Above(x, high)) return 2;
    return 1;
}

void BossGlide(CInstance* self, DirectionRange range) {
    self->friction = 0.1f;
    self->SetSpeed(static_cast<float>(Direct_random_range(3, 4)));
    self->SetDirection(static_cast<float>(Direct_random_range(range.low, range.high)));
}

} // namespace game
