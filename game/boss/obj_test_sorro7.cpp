// obj_test_sorro7: the third non-spell. Two laser familiars beside and below the boss at its
// first step; every 5 steps three fans of three linked turning bullets, centred on 90, 210 and
// 330 degrees, each with a familiar that rides along with bullet 1, 2 and 3 of its fan in turn.
#include "Game_Code.h"
#include "boss/Boss_Attack.h"

using namespace game;

namespace {

void TestSorro7Volley(CInstance* self, CInstance* other) {
    PlaySound(self, other, kSound_sfx_shot_standard);
    // Reset for each volley, as the loop leaves the value at 450; without this the fans would
    // start from wherever the last volley ended.
    SetSelf(self, kSelf_angle, 90);
    const InstanceSlot results[] = {kSelf_bul1, kSelf_bul2, kSelf_bul3};
    const int32_t objects[] = {kObject_obj_bullet_sorro_1, kObject_obj_bullet_sorro_2, kObject_obj_bullet_sorro_3};
    // The first bullet flies along the centre and the others 2 degrees to either side: the second
    // fan leaves at 210, 208 and 212 degrees.
    const double spread[] = {0, -2, 2};
    for (int i = 0; i < 3; ++i) {
        SetSelf(self, kSelf_i, i);
        SetSelf(self, kSelf_idfam, MakeInstance(self->x, self->y, kObject_obj_fam_sorro_non));
        // Taken once per fan, so the spread is measured from the centre and not from the bullet
        // before.
        const double angle = SelfNumber(self, kSelf_angle);
        for (int k = 0; k < 3; ++k) {
            SetSelf(self, results[k],
                    ShotA1(self, other, self->x, self->y, 0.75, angle + spread[k], kSprite_spr_bullet_ball, 10, 7,
                           objects[k]));
        }
        // The fan's number picks the partner: bul1 for the first fan, bul2 for the second, bul3
        // for the third. The slots are refilled by each fan, so the link is made before the next
        // round.
        LinkFamiliar(self, other, SelfNumber(self, results[i]));
        SetSelf(self, kSelf_angle, angle + 120);
    }
    LoopEnded(self, kSelf_i, 3);
}

void TestSorro7Pattern(CInstance* self, CInstance* other) {
    const double timer = Timer(self);
    // True only in the first step after Create, so the pair of familiars is made once, 96 pixels
    // to each side and 32 below the boss.
    if (Equals(timer, 1)) {
        MakeInstance(self->x - 96, self->y + 32, kObject_obj_fam_sorro_n3);
        MakeInstance(self->x + 96, self->y + 32, kObject_obj_fam_sorro_n3);
    }
    // The first volley comes at timer 5, four steps after the two familiars, then at 10, 15 and so
    // on.
    if (Every(timer, 5)) TestSorro7Volley(self, other);
    StopAtFiringPosition(self, other);
}

} // namespace

void vtl_Object_obj_test_sorro7_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro7_Create_0", 1);
    // The damage factor in this row is 0.08, so hits count for less than on the first two
    // non-spells.
    BossAttack_Create(self, other, kObject_obj_test_sorro7);
}

void vtl_Object_obj_test_sorro7_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro7_Step_0", 1);
    BossAttack_Step(self, other, kObject_obj_test_sorro7, TestSorro7Pattern);
}

void vtl_Object_obj_test_sorro7_Collision_52(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro7_Collision_52", 1);
    // Takes 1.8 * 0.08 = 0.144 of the 100 points per run.
    BossAttack_Hit(self, other, kObject_obj_test_sorro7, kObject_obj_velkaC_bomb);
}

void vtl_Object_obj_test_sorro7_Collision_48(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro7_Collision_48", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro7, kObject_obj_velkaB_bomb);
}

void vtl_Object_obj_test_sorro7_Collision_41(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro7_Collision_41", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro7, kObject_obj_velkaA_bomb_2);
}

void vtl_Object_obj_test_sorro7_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro7_Collision_23", 1);
    // A velka_shot takes 0.3 * 0.08 = 0.024 here.
    BossAttack_Hit(self, other, kObject_obj_test_sorro7, kObject_shot_parent);
}

void vtl_Object_obj_test_sorro7_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro7_Draw_0", 1);
    (void)other;
    BossAttack_Draw(self);
}
