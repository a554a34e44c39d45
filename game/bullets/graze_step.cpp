// graze_step (): the reward of one graze. Nothing while the player's death sequence runs;
// otherwise the graze sound, 1000 points, one more graze and multiplier tick, 10 more value on
// every fifth graze, and one graze spark at the graze box (not at the bullet). Returns 0.
#include "Game_Code.h"

#include <cmath>

using namespace game;

RValue& vtl_Script_graze_step(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_graze_step", 1);
    (void)argc;
    (void)args;
    if (IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_obj_death_control))) return Return(result, 0);
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_graze);
    SetBuiltinVariable(self, "score", BuiltinVariable(self, "score") + Local(1000.0));
    SetGlobal(kGlobal_graze, Value(Global(kGlobal_graze)) + Local(1.0));
    SetGlobal(kGlobal_multTimer, Value(Global(kGlobal_multTimer)) + Local(1.0));
    if (std::fabs(std::fmod(GlobalNumber(kGlobal_graze), 5.0)) <= g_MathEpsilon) {
        SetGlobal(kGlobal_value, Value(Global(kGlobal_value)) + Local(10.0));
    }
    Builtin(self, other, CallSlot::part_particles_create, Global(kGlobal_p_system),
            ScopeVariable(kObject_obj_graze_hitbox, "x"), ScopeVariable(kObject_obj_graze_hitbox, "y"),
            Global(kGlobal_partGraze), 1);
    return Return(result, 0);
}
