// obj_fam_sorro_last1: the orb of the last spell that starts on the boss's right and fires two
// crosses of balls turning against each other, 7 degrees a volley each way.
#include "stage/familiars/Familiar_Common.h"
#include "stage/familiars/Familiar_LastSpell.h"

using namespace game;

namespace {

void Cross(CInstance* self, CInstance* other, InstanceSlot base) {
    Familiar_Repeat(self, 4, [&](double i) {
        Script(vtl_Script_CreateShotA1, self, other, self->x, self->y, 2.5, Value(Self(self, base)) + Local(90 * i),
               kSprite_spr_bullet_ball, 5, 1, kObject_obj_bullet_basic);
    });
}

void FamSorroLast1Volley(CInstance* self, CInstance* other) {
    Cross(self, other, kSelf_angle);
    Cross(self, other, kSelf_angle2);
    SetSelf(self, kSelf_angle, Value(Self(self, kSelf_angle)) + Local(7.0));
    SetSelf(self, kSelf_angle2, Value(Self(self, kSelf_angle2)) - Local(7.0));
}

} // namespace

void vtl_Object_obj_fam_sorro_last1_Create_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_last1_Create_0", 1);
    LastSpellOrb_Create(self, 0);
    SetSelf(self, kSelf_angle2, Self(self, kSelf_angle));
}

void vtl_Object_obj_fam_sorro_last1_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_last1_Step_0", 1);
    LastSpellOrb_Step(self, other, FamSorroLast1Volley);
}

void vtl_Object_obj_fam_sorro_last1_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_last1_Collision_23", 1);
    Familiar_ShotHit(self, other);
}
