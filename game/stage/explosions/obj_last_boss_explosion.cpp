// obj_last_boss_explosion: the defeat of the last spell card. The slow-motion explosion of the
// survival card; 75 steps in it ends the stage and the run (`scriptEnd` 1, `lives` -1), whatever
// lives the player had left.
#include "stage/explosions/Explosion_Effect.h"

using namespace game;

namespace {

void EndRun(CInstance* self, CInstance*) {
    SetGlobal(kGlobal_scriptEnd, 1);
    SetBuiltinVariable(self, "lives", Local(-1.0));
}

const ExplosionKind kLastBossExplosionKind{.sound = kSound_sfx_explosion,
                                           .pitch = 0.166666666666667,
                                           .slowMotion = true,
                                           .dot = kGlobal_partDot,
                                           .flame = kGlobal_partFlame,
                                           .ring = kGlobal_partRing,
                                           .dots = 35,
                                           .ringRadius = 32,
                                           .ringRise = 4,
                                           .lastStep = 75,
                                           .end = EndRun};

} // namespace

void vtl_Object_obj_last_boss_explosion_Create_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_last_boss_explosion_Create_0", 1);
    Explosion_Create(self);
}

void vtl_Object_obj_last_boss_explosion_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_last_boss_explosion_Step_0", 1);
    Explosion_Step(self, other, kLastBossExplosionKind);
}
