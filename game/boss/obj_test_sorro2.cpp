// obj_test_sorro2 (spell card 1): a random spray, five bullets a step in random directions at
// random speeds and colours. Per bullet the speed, the direction and the colour are drawn in that
// order.
#include "Game_Code.h"
#include "boss/Boss_Attack.h"

#include "builtins/Builtin_Direct_Math.h"

#include <cmath>

using namespace game;

namespace {

// There is no timer test, so each unpaused step fires: 60 steps make 300 bullets.
void TestSorro2Pattern(CInstance* self, CInstance* other) {
    PlaySound(self, other, kSound_sfx_shot_standard);
    for (int k = 0; k < 5; ++k) {
        // The three draws go into locals first because C++ leaves the evaluation order of function
        // arguments open. Drawing inside the call could change which random number goes to which
        // value.
        const double speed = Direct_random_range(2, 4);
        const double direction = Direct_random_range(0, 360);
        // Rounding down gives a whole colour number: a draw of 6.7 becomes 6.
        const double colour = std::floor(Direct_random_range(0, 9));
        ShotA1(self, other, self->x, self->y, speed, direction, kSprite_spr_bullet_sorro, 5, colour,
               kObject_obj_bullet_basic);
    }
}

} // namespace

void vtl_Object_obj_test_sorro2_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro2_Create_0", 1);
    // This bar starts at 30 and ends at 0, with a damage factor of 0.05.
    BossAttack_Create(self, other, kObject_obj_test_sorro2);
}

void vtl_Object_obj_test_sorro2_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro2_Step_0", 1);
    BossAttack_Step(self, other, kObject_obj_test_sorro2, TestSorro2Pattern);
}

void vtl_Object_obj_test_sorro2_Collision_52(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro2_Collision_52", 1);
    // Takes 1.8 * 0.05 = 0.09 per run, half of what the same bomb takes from the non-spells with
    // factor 0.1.
    BossAttack_Hit(self, other, kObject_obj_test_sorro2, kObject_obj_velkaC_bomb);
}

void vtl_Object_obj_test_sorro2_Collision_48(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro2_Collision_48", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro2, kObject_obj_velkaB_bomb);
}

void vtl_Object_obj_test_sorro2_Collision_41(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro2_Collision_41", 1);
    // The card's bomModifier of 0.75 counts here: 0.32 * 0.05 * 0.75 = 0.012 per run.
    BossAttack_Hit(self, other, kObject_obj_test_sorro2, kObject_obj_velkaA_bomb_2);
}

void vtl_Object_obj_test_sorro2_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro2_Collision_23", 1);
    // A velka_shot takes 0.3 * 0.05 = 0.015, and the low-health sound starts at 3, a tenth of the
    // bar.
    BossAttack_Hit(self, other, kObject_obj_test_sorro2, kObject_shot_parent);
}

void vtl_Object_obj_test_sorro2_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro2_Draw_0", 1);
    (void)other;
    BossAttack_Draw(self);
}
