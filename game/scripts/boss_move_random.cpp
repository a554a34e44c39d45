// boss_move_random (): a short glide that keeps the boss near the middle of its area (x 300 to
// 340, y 100 to 120).
#include "Game_Code.h"
#include "scripts/Boss_Move.h"

using namespace game;

RValue& vtl_Script_boss_move_random(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_boss_move_random", 1);
    (void)other;
    (void)argc;
    (void)args;
    BossGlide(self, BossMoveRange(self->y, BossMoveColumn(self->x, 300, 340)));
    return Return(result, 0);
}
