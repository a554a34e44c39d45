// getAngleToPlayer (x, y): the direction from the point to the player (the first instance of
// player_parent, the death sequence's included), in single precision. Without a player the
// position reads as (0, 0) and nothing is reported.
#include "Game_Code.h"
#include "builtins/Builtin_Direct_Math.h"

using namespace game;

RValue& vtl_Script_getAngleToPlayer(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_getAngleToPlayer", 1);
    (void)self;
    (void)other;
    const Arguments argument(argc, args);
    const double playerX = Number(ScopeVariable(kObject_player_parent, "x"));
    const double playerY = Number(ScopeVariable(kObject_player_parent, "y"));
    const float direction =
        Direct_point_direction(static_cast<float>(argument.Number(0)), static_cast<float>(argument.Number(1)),
                               static_cast<float>(playerX), static_cast<float>(playerY));
    return Return(result, direction);
}
