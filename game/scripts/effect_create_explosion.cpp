// effect_create_explosion (system, x, y): the explosion sound, then a flash, its second layer and
// twenty fragments burst into the system. Nothing in the game calls it.
#include "Game_Code.h"

using namespace game;

RValue& vtl_Script_effect_create_explosion(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_effect_create_explosion", 1);
    const Arguments argument(argc, args);
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_explosion);
    const struct {
        GlobalSlot type;
        int count;
    } bursts[] = {{kGlobal_partExplosionLight, 1}, {kGlobal_partExplosionMed, 5}, {kGlobal_partExplosionBit, 20}};
    for (const auto& burst : bursts) {
        Builtin(self, other, CallSlot::part_particles_create, argument[0], argument[1], argument[2], Global(burst.type),
                burst.count);
    }
    return Return(result, 0);
}
