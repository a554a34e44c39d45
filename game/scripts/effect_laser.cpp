// effect_laser (x, y, colour, life): sparks of the boss's lasers, from the colour to white.
#include "Game_Code.h"
#include "scripts/Effect_Sparks.h"

using namespace game;

RValue& vtl_Script_effect_laser(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_effect_laser", 1);
    EffectSparks_Burst(self, other, SparkEffect::Laser, Arguments(argc, args));
    return Return(result, 0);
}
