// effect_delaycloud (x, y, colour, life): the cloud where an enemy bullet or laser is about to appear, as long as its
// wait.
#include "Game_Code.h"
#include "scripts/Effect_Sparks.h"

using namespace game;

RValue& vtl_Script_effect_delaycloud(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_effect_delaycloud", 1);
    EffectSparks_Burst(self, other, SparkEffect::DelayCloud, Arguments(argc, args));
    return Return(result, 0);
}
