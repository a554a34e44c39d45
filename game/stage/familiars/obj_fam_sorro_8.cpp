// obj_fam_sorro_8: the moon of the fifth spell card. It grows in and spins; it waits 120 steps,
// flies at speed 3 along its aim, and on its flight's first contact with the frame rains 30 big
// pellets from the top of the field, steps back to where it was, aims at the player anew and
// waits again. Shots do not hurt it.
#include "stage/familiars/Familiar_Common.h"

#include "builtins/Builtin_Direct_Math.h"

using namespace game;

namespace {

void Rain(CInstance* self, CInstance* other) {
    for (int n = 0; n < 30; ++n) {
        const double x = Direct_random_range(48, 592);
        const double speed = Direct_random_range(1, 3);
        const double direction = 270 + Direct_random_range(-3, 3);
        Script(vtl_Script_CreateShotA1, self, other, x, 16, speed, direction, kSprite_spr_bullet_bigpel, 10, 0,
               kObject_obj_bullet_basic);
    }
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_explosion);
}

void Aim(CInstance* self, CInstance* other) {
    self->SetDirection(static_cast<float>(Number(Script(vtl_Script_getAngleToPlayer, self, other, self->x, self->y))));
}

} // namespace

void vtl_Object_obj_fam_sorro_8_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_8_Create_0", 1);
    Familiar_SetUpHealth(self, 0);
    SetSelf(self, kSelf_thing, Familiar_RandomFloor(60, 90));
    self->SetImageXScale(0);
    self->SetImageYScale(0);
    SetSelf(self, kSelf_collide, 0);
    Aim(self, other);
}

void vtl_Object_obj_fam_sorro_8_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_8_Step_0", 1);
    if (GamePaused()) return;
    if (Equals(self->speed, 0) && Equals(Familiar_Count(self), 120)) {
        self->SetSpeed(3);
        SetSelf(self, kSelf_timer, 0);
        SetSelf(self, kSelf_collide, 0);
    }
    // The scale is kept as a 32-bit float: after ten steps it is just above 1 and stops growing.
    if (Below(self->image_xscale, 1)) {
        self->SetImageXScale(static_cast<float>(double(self->image_xscale) + 0.1));
        self->SetImageYScale(static_cast<float>(double(self->image_yscale) + 0.1));
    }
    self->SetImageAngle(self->image_angle + 1);
    Familiar_Defeat(self, other);
}

// Also while paused: a contact then re-aims and steps back all the same.
void vtl_Object_obj_fam_sorro_8_Collision_58(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_8_Collision_58", 1);
    if (Equals(Self(self, kSelf_timer), 0) && Equals(Self(self, kSelf_collide), 0)) Rain(self, other);
    SetSelf(self, kSelf_collide, 1);
    self->SetSpeed(0);
    self->SetPosition(self->xprevious, self->yprevious);
    Aim(self, other);
}

void vtl_Object_obj_fam_sorro_8_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_8_Collision_23", 1);
    Familiar_ShotHit(self, other);
}
