// obj_enemy_explosion: the small explosion, pitched up, over in 16 steps. Nothing creates it.
#include "stage/explosions/Explosion_Effect.h"

using namespace game;

namespace {
// Pitch 2 plays the sound an octave higher and in half the time. Radius and rise are both half
// those of the boss explosion, which keeps the proportions of the effect; the particle types are
// separate ones, so they can be changed without touching the boss's.
const ExplosionKind kEnemyExplosionKind{.sound = kSound_sfx_enemy_explosion,
                                        .pitch = 2,
                                        .slowMotion = false,
                                        .dot = kGlobal_partDotEnemy,
                                        .flame = kGlobal_partFlameEnemy,
                                        .ring = kGlobal_partRingEnemy,
                                        .dots = 25,
                                        .ringRadius = 16,
                                        .ringRise = 2,
                                        .lastStep = 16,
                                        .end = nullptr};
} // namespace

// This has to run before the first step, which adds 1 to `timer` and starts sound and dots only at
// 1.
void vtl_Object_obj_enemy_explosion_Create_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_enemy_explosion_Create_0", 1);
    Explosion_Create(self);
}

void vtl_Object_obj_enemy_explosion_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_enemy_explosion_Step_0", 1);
    Explosion_Step(self, other, kEnemyExplosionKind);
}
