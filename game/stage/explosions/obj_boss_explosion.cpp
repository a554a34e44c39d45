// obj_boss_explosion: the big explosion without slow motion, over in 16 steps. Nothing creates it.
#include "stage/explosions/Explosion_Effect.h"

using namespace game;

namespace {
// The last ring comes at step 14, so 16 leaves the instance one idle step before it goes. The
// ring's centre lies 4 pixels above the instance, while the flame sits 2 below it.
const ExplosionKind kBossExplosionKind{.sound = kSound_sfx_explosion,
                                       .pitch = 0,
                                       .slowMotion = false,
                                       .dot = kGlobal_partDot,
                                       .flame = kGlobal_partFlame,
                                       .ring = kGlobal_partRing,
                                       .dots = 35,
                                       .ringRadius = 32,
                                       .ringRise = 4,
                                       .lastStep = 16,
                                       .end = nullptr};
} // namespace

void vtl_Object_obj_boss_explosion_Create_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_boss_explosion_Create_0", 1);
    Explosion_Create(self);
}

// The kind is constant and shared by all instances; what changes during the effect (`timer`,
// `angle`, `i`) lives in the instance.
void vtl_Object_obj_boss_explosion_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_boss_explosion_Step_0", 1);
    Explosion_Step(self, other, kBossExplosionKind);
}
