/*
 * Gives both orbs one shared step in which the move along the orbit comes before the volley, so
 * bullets leave from the orb's new position, and the caller's function decides the pattern.
 */
#include "stage/familiars/Familiar_LastSpell.h"

#include "stage/familiars/Familiar_Common.h"

#include "builtins/Builtin_Direct_Math.h"

#include <cmath>

namespace game {

void LastSpellOrb_Create(CInstance* self, float orbitAngle) {
    Familiar_SetUpHealth(self, 1);
    SetSelf(self, kSelf_angle, Direct_random_range(0, 90));
    self->SetDirection(orbitAngle);
    SetSelf(self, kSelf_interval, 10);
}

void LastSpellOrb_Step(CInstance* self, CInstance* other, void (*volley)(CInstance*, CInstance*)) {
    if (GamePaused()) return;
    const double timer = Familiar_Count(self);
    Familiar_Orbit(self, other, kObject_obj_test_sorro_last);
    const double interval = SelfNumber(self, kSelf_interval);
    // The ceil keeps the period whole: it stays 10 until `interval` has shrunk to 9, about 6000
    // steps in, and only then becomes 9.
    if (Equals(std::fmod(timer, std::ceil(interval)), 0)) volley(self, other);
    SetSelf(self, kSelf_interval, interval - 0.000166666666666667);
    if (!AtLeast(timer, 3000)) return;
    const double speed = Direct_random_range(2, 6);
    const double direction = Direct_random_range(0, 360);
    const double colour = Familiar_RandomFloor(0, 9);
    Script(vtl_Script_CreateShotA1, self, other, self->x, self->y, speed, direction, kSprite_spr_bullet_sorro, 5,
           colour, kObject_obj_bullet_basic);
}

} // namespace game
