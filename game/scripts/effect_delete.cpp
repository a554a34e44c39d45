// effect_delete (x, y, colour, life): the flash where an enemy bullet vanishes.
#include "Game_Code.h"
#include "scripts/Effect_Sparks.h"

using namespace game;

RValue& vtl_Script_effect_delete(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_effect_delete", 1);
    EffectSparks_Burst(self, other, SparkEffect::Delete, Arguments(argc, args));
    return Return(result, 0);
}
