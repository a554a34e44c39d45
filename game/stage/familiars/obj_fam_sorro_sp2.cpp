// obj_fam_sorro_sp2: the orbs of the second spell card. Each stands where it was made and, every
// `thing` steps (60 to 89, drawn at creation), fires a volley of four rings of 15: a fast and a slow
// ring of balls and, turned 5 degrees clockwise, a fast and a slow ring of dots. Shots bring it down.
#include "stage/familiars/Familiar_Common.h"

#include "builtins/Builtin_Direct_Math.h"

#include <cmath>

using namespace game;

namespace {

void Ring(CInstance* self, CInstance* other, double speed, int32_t sprite) {
    Familiar_Repeat(self, 15, [&](double i) {
        Script(vtl_Script_CreateShotA1, self, other, self->x, self->y, speed,
               Value(Self(self, kSelf_angle)) + Local(24 * i), sprite, 10, 4, kObject_obj_bullet_basic);
    });
}

void FamSorroSp2Volley(CInstance* self, CInstance* other) {
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_shot_huge);
    SetSelf(self, kSelf_angle, Direct_random_range(0, 24));
    Ring(self, other, 2.5, kSprite_spr_bullet_ball);
    Ring(self, other, 1.7, kSprite_spr_bullet_ball);
    SetSelf(self, kSelf_angle, Value(Self(self, kSelf_angle)) - Local(5.0));
    Ring(self, other, 2.5, kSprite_spr_bullet_dot);
    Ring(self, other, 1.7, kSprite_spr_bullet_dot);
}

} // namespace

void vtl_Object_obj_fam_sorro_sp2_Create_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_sp2_Create_0", 1);
    Familiar_SetUpHealth(self, 1);
    SetSelf(self, kSelf_thing, Familiar_RandomFloor(60, 90));
}

void vtl_Object_obj_fam_sorro_sp2_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_sp2_Step_0", 1);
    if (GamePaused()) return;
    const double timer = Familiar_Count(self);
    if (Equals(std::fmod(timer, SelfNumber(self, kSelf_thing)), 0)) FamSorroSp2Volley(self, other);
    Familiar_Defeat(self, other);
}

void vtl_Object_obj_fam_sorro_sp2_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_sp2_Collision_23", 1);
    Familiar_ShotHit(self, other);
}
