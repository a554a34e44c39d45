// obj_fam_sorro_last2: the orb of the last spell that starts on the boss's left and fires rings of
// 15 big balls that turn as they fly, each ring 1 to 3 degrees further on.
#include "stage/familiars/Familiar_Common.h"
#include "stage/familiars/Familiar_LastSpell.h"

#include "builtins/Builtin_Direct_Math.h"

using namespace game;

namespace {

void FamSorroLast2Volley(CInstance* self, CInstance* other) {
    Familiar_Repeat(self, 15, [&](double i) {
        Script(vtl_Script_CreateShotC1, self, other, self->x, self->y, 3.5,
               Value(Self(self, kSelf_angle)) + Local(24 * i), -0.8, -1, kSprite_spr_bullet_bigball, 5, 7,
               kObject_obj_bullet_basic);
    });
    SetSelf(self, kSelf_angle, Value(Self(self, kSelf_angle)) + Local(Direct_random_range(1, 3)));
}

} // namespace

void vtl_Object_obj_fam_sorro_last2_Create_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_last2_Create_0", 1);
    LastSpellOrb_Create(self, 180);
}

void vtl_Object_obj_fam_sorro_last2_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_last2_Step_0", 1);
    LastSpellOrb_Step(self, other, FamSorroLast2Volley);
}

void vtl_Object_obj_fam_sorro_last2_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_last2_Collision_23", 1);
    Familiar_ShotHit(self, other);
}
