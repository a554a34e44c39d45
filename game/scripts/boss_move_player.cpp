// boss_move_player (): boss_move_random's glide with the horizontal part toward the player's x;
// without a player any direction.
#include "Game_Code.h"
#include "scripts/Boss_Move.h"

using namespace game;

RValue& vtl_Script_boss_move_player(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_boss_move_player", 1);
    (void)argc;
    (void)args;
    DirectionRange range{0, 360};
    if (IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_player_parent))) {
        const double playerX = Number(ScopeVariable(kObject_player_parent, "x"));
        range = BossMoveRange(self->y, BossMoveColumn(self->x, playerX, playerX));
    }
    BossGlide(self, range);
    return Return(result, 0);
}
