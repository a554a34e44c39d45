// obj_fam_sorro_n4: the rider of the ninth attack's bullet trios. At its step 120 it fires one
// bullet in a random direction, whose kind follows the boss's health bar (straight above 66,
// turning above 33, accelerating below), and disappears.
#include "stage/familiars/Familiar_Common.h"
#include "stage/familiars/Familiar_Rider.h"

#include "builtins/Builtin_Direct_Math.h"

using namespace game;

namespace {

void Fire(CInstance* self, CInstance* other) {
    // Speed and direction come from the rider itself, so the Step must set `sp` and `direction`
    // before calling this.
    const Local speed = Value(Self(self, kSelf_sp));
    const double direction = self->direction;
    const double bar = GlobalNumber(kGlobal_bossHealth);
    // Both bounds are strict: a bar of exactly 66 fires the turning kind, and exactly 33 the
    // accelerating one.
    if (Above(bar, 66)) {
        Script(vtl_Script_CreateShotA1, self, other, self->x, self->y, speed, direction, kSprite_spr_bullet_fidget, 1,
               0, kObject_obj_bullet_basic);
    } else if (Above(bar, 33)) {
        Script(vtl_Script_CreateShotC1, self, other, self->x, self->y, speed, direction, Direct_random_range(-0.5, 0.5),
               -1, kSprite_spr_bullet_fidget, 1, 1, kObject_obj_bullet_basic);
    } else {
        // The last speed argument is one above the drawn speed: a `sp` of 1.5 passes 2.5.
        Script(vtl_Script_CreateShotA2, self, other, self->x, self->y, speed, direction, 0.01, speed + Local(1.0),
               kSprite_spr_bullet_fidget, 1, 2, kObject_obj_bullet_basic);
    }
}

} // namespace

void vtl_Object_obj_fam_sorro_n4_Create_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_n4_Create_0", 1);
    Rider_Create(self);
}

void vtl_Object_obj_fam_sorro_n4_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_n4_Step_0", 1);
    double timer = 0;
    if (!Rider_Ride(self, &timer)) return;
    // The count stands still during a pause, so step 120 is met exactly once, however long the
    // pause lasts. The position is still the one copied from the leader at step 119.
    if (!Equals(timer, 120)) return;
    self->SetDirection(static_cast<float>(Direct_random_range(0, 360)));
    self->SetSpeed(static_cast<float>(Direct_random_range(1, 2)));
    // Reads the speed back after it was narrowed to a float, so the bullet gets the same value as
    // the rider.
    SetSelf(self, kSelf_sp, self->speed);
    Fire(self, other);
    // Comes after the shot, which still needs the rider's position, direction and `sp`.
    Builtin(self, other, CallSlot::instance_destroy);
}

void vtl_Object_obj_fam_sorro_n4_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_n4_Other_0", 1);
    Rider_OutsideRoom(self, other);
}
