// effect_player (x, y, colour, life): sparks of the second player character, into the main system.
#include "Game_Code.h"
#include "scripts/Effect_Sparks.h"

using namespace game;

RValue& vtl_Script_effect_player(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_effect_player", 1);
    EffectSparks_Burst(self, other, SparkEffect::Player, Arguments(argc, args));
    return Return(result, 0);
}
