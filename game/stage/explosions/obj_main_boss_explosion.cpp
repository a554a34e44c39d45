// obj_main_boss_explosion: the end of the survival card. A deep explosion in slow motion (the room
// at 5 steps a second for 14 steps); 75 steps in it brings the stage-clear bonus.
#include "stage/explosions/Explosion_Effect.h"

using namespace game;

namespace {

void ShowBonus(CInstance* self, CInstance* other) {
    Builtin(self, other, CallSlot::instance_create, 320, 128, kObject_obj_stage_bonus);
}

const ExplosionKind kMainBossExplosionKind{.sound = kSound_sfx_explosion,
                                           .pitch = 0.166666666666667,
                                           .slowMotion = true,
                                           .dot = kGlobal_partDot,
                                           .flame = kGlobal_partFlame,
                                           .ring = kGlobal_partRing,
                                           .dots = 35,
                                           .ringRadius = 32,
                                           .ringRise = 4,
                                           .lastStep = 75,
                                           .end = ShowBonus};

} // namespace

void vtl_Object_obj_main_boss_explosion_Create_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_main_boss_explosion_Create_0", 1);
    Explosion_Create(self);
}

void vtl_Object_obj_main_boss_explosion_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_main_boss_explosion_Step_0", 1);
    Explosion_Step(self, other, kMainBossExplosionKind);
}
