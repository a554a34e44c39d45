// obj_fam_sorro_n4_2: an orb of the ninth attack that circles the boss from one of four starting
// sides. At its step 120 it aims at the player, fires six rings of lasers at steps 120 to 220 (each
// ring a degree further one way or the other, by `rotate`) and destroys itself at step 240.
#include "stage/familiars/Familiar_Common.h"

#include "builtins/Builtin_Direct_Math.h"

#include <cmath>

using namespace game;

void vtl_Object_obj_fam_sorro_n4_2_Create_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_n4_2_Create_0", 1);
    Familiar_SetUpHealth(self, 1);
    self->SetDirection(static_cast<float>(Familiar_RandomFloor(0, 3.99) * 90));
    SetSelf(self, kSelf_rotate, Direct_sign(Direct_random_range(-1, 1)));
    SetSelf(self, kSelf_thing, Familiar_RandomFloor(60, 90));
}

void vtl_Object_obj_fam_sorro_n4_2_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_n4_2_Step_0", 1);
    if (GamePaused()) return;
    const double timer = Familiar_Count(self);
    Familiar_Orbit(self, other, kObject_obj_test_sorro9);
    // A `rotate` of 0 turns as 1 does.
    const double turn = Equals(Self(self, kSelf_rotate), -1) ? 1 : -1;
    if (Equals(timer, 120))
        SetSelf(self, kSelf_angle, Script(vtl_Script_getAngleToPlayer, self, other, self->x, self->y));
    if (AtLeast(timer, 120) && Below(timer, 240) && Equals(std::fmod(timer, 20), 0)) {
        Familiar_LaserVolley(self, other);
        SetSelf(self, kSelf_angle, Value(Self(self, kSelf_angle)) + Local(turn));
    }
    if (Equals(timer, 240)) Builtin(self, other, CallSlot::instance_destroy);
    Familiar_Defeat(self, other);
}

void vtl_Object_obj_fam_sorro_n4_2_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_n4_2_Collision_23", 1);
    Familiar_ShotHit(self, other);
}
