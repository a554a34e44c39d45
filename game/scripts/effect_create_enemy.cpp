// effect_create_enemy (system, x, y): an enemy's destruction burst into the system: one core
// flare, fifteen fragments and four to six ticks. Nothing in the game calls it, and the tick type
// it names is never made.
#include "Game_Code.h"
#include "builtins/Builtin_Direct_Math.h"

using namespace game;

RValue& vtl_Script_effect_create_enemy(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_effect_create_enemy", 1);
    const Arguments argument(argc, args);
    Builtin(self, other, CallSlot::part_particles_create, argument[0], argument[1], argument[2],
            Global(kGlobal_partEnemyExplode1), 1);
    Builtin(self, other, CallSlot::part_particles_create, argument[0], argument[1], argument[2],
            Global(kGlobal_partEnemyExplode2), 15);
    Builtin(self, other, CallSlot::part_particles_create, argument[0], argument[1], argument[2],
            Global(kGlobal_partEnemyTick), std::floor(Direct_random_range(4, 7)));
    return Return(result, 0);
}
