// obj_test_sorro3: the second non-spell. Every step three linked turning bullets 120 degrees
// apart and a familiar; their common direction starts at a random value and swings by
// 6 dsin(timer / 2) degrees a step.
#include "Game_Code.h"
#include "boss/Boss_Attack.h"

#include "builtins/Builtin_Direct_Math.h"

using namespace game;

namespace {

void TestSorro3Pattern(CInstance* self, CInstance* other) {
    const double timer = Timer(self);
    // Create leaves timer at 0 and Step adds 1 before the pattern, so 1 marks the first step and
    // the start direction is drawn once per attack.
    if (Equals(timer, 1)) SetSelf(self, kSelf_angle, Direct_random_range(0, 120));
    // The timer moves in whole steps, so this holds at each one.
    if (Every(timer, 1)) {
        PlaySound(self, other, kSound_sfx_shot_standard);
        // dsin takes degrees, so half the timer gives a full cycle of 720 steps: the direction
        // turns one way for 360 steps and back for the next 360.
        const Local turn = Builtin(self, other, CallSlot::dsin, timer / 2);
        // At timer 60 the turn is 6 * dsin(30) = 3 degrees, and at 180 it peaks at 6. The sum is
        // kept on the instance because the next step continues from it.
        SetSelf(self, kSelf_angle, Value(Self(self, kSelf_angle)) + Local(6.0) * turn);
        SetSelf(self, kSelf_idfam, MakeInstance(self->x, self->y, kObject_obj_fam_sorro_non));
        // Read after the turn has been added, so this step's bullets already use the new
        // direction.
        const double angle = SelfNumber(self, kSelf_angle);
        const InstanceSlot results[] = {kSelf_bul1, kSelf_bul2, kSelf_bul3};
        const int32_t objects[] = {kObject_obj_bullet_sorro_1, kObject_obj_bullet_sorro_2, kObject_obj_bullet_sorro_3};
        for (int k = 0; k < 3; ++k) {
            // With a direction of 50 the three bullets leave at 50, 170 and 290 degrees. Their ids
            // go into the slots that LinkFamiliar reads next.
            SetSelf(self, results[k],
                    ShotA1(self, other, self->x, self->y, 1.1, angle + 120 * k, kSprite_spr_bullet_ball, 10, 8,
                           objects[k]));
        }
        LinkFamiliar(self, other, SelfNumber(self, kSelf_bul1));
    }
    StopAtFiringPosition(self, other);
}

} // namespace

void vtl_Object_obj_test_sorro3_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro3_Create_0", 1);
    // The bar runs from 100 to 0 with a damage factor of 0.1.
    BossAttack_Create(self, other, kObject_obj_test_sorro3);
}

void vtl_Object_obj_test_sorro3_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro3_Step_0", 1);
    BossAttack_Step(self, other, kObject_obj_test_sorro3, TestSorro3Pattern);
}

void vtl_Object_obj_test_sorro3_Collision_52(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro3_Collision_52", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro3, kObject_obj_velkaC_bomb);
}

void vtl_Object_obj_test_sorro3_Collision_48(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro3_Collision_48", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro3, kObject_obj_velkaB_bomb);
}

void vtl_Object_obj_test_sorro3_Collision_41(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro3_Collision_41", 1);
    // Falls into the general bomb case: 0.32 * 0.1 * 1 = 0.032 per run.
    BossAttack_Hit(self, other, kObject_obj_test_sorro3, kObject_obj_velkaA_bomb_2);
}

void vtl_Object_obj_test_sorro3_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro3_Collision_23", 1);
    // A velka_shot takes 0.03 here, and the low-health sound starts at 10.
    BossAttack_Hit(self, other, kObject_obj_test_sorro3, kObject_shot_parent);
}

void vtl_Object_obj_test_sorro3_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro3_Draw_0", 1);
    (void)other;
    BossAttack_Draw(self);
}
