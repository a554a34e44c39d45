// obj_test_sorro: the first non-spell. Volleys of three rings of 30 linked turning bullets with a
// familiar per ring position: every 60 steps for the first 600 steps, every 30 after, in two
// alternating colours. Each ring is turned and shifted along the diagonal by its own random value.
#include "Game_Code.h"
#include "boss/Boss_Attack.h"

#include "builtins/Builtin_Direct_Math.h"

using namespace game;

namespace {

// The colour of this step's volley, or -1 for none: the first test that holds decides.
double VolleyColour(double timer) {
    // In both halves the longer interval is tested first, because its multiples also satisfy the
    // shorter one. Steps 60, 120 and 180 give 7, 8 and 7; steps 600, 630 and 660 give 8, 7 and 8.
    if (Below(timer, 600)) {
        if (Every(timer, 120)) return 8;
        if (Every(timer, 60)) return 7;
        return -1;
    }
    if (Every(timer, 60)) return 8;
    if (Every(timer, 30)) return 7;
    return -1;
}

void TestSorroVolley(CInstance* self, CInstance* other, double colour) {
    PlaySound(self, other, kSound_sfx_shot_standard);
    const InstanceSlot rings[] = {kSelf_angle, kSelf_angle2, kSelf_angle3};
    const InstanceSlot results[] = {kSelf_bul1, kSelf_bul2, kSelf_bul3};
    const int32_t objects[] = {kObject_obj_bullet_sorro_1, kObject_obj_bullet_sorro_2, kObject_obj_bullet_sorro_3};
    // Drawn once per volley, before the loop, so all 30 bullets of a ring share one value.
    for (InstanceSlot ring : rings) SetSelf(self, ring, Direct_random_range(-32, 32));
    for (int i = 0; i < 30; ++i) {
        SetSelf(self, kSelf_i, i);
        // The familiar comes first in the round because LinkFamiliar reads its id from idfam.
        SetSelf(self, kSelf_idfam, MakeInstance(self->x, self->y, kObject_obj_fam_sorro_non));
        for (int ring = 0; ring < 3; ++ring) {
            // One value serves as both the diagonal shift and the turn. With a = 10 and i = 3 the
            // bullet starts 10 pixels right and down and heads for 10 + 36 = 46 degrees; 30 steps
            // of 12 degrees close the circle.
            const double a = SelfNumber(self, rings[ring]);
            const double speed = Direct_random_range(1, 1.1);
            SetSelf(self, results[ring],
                    ShotA1(self, other, self->x + a, self->y + a, speed, a + 12 * i, kSprite_spr_bullet_ball, 10,
                           colour, objects[ring]));
        }
        // Must stay inside the round: the next one overwrites idfam and all three bullet slots.
        // The familiar's partner is the first ring's bullet.
        LinkFamiliar(self, other, SelfNumber(self, kSelf_bul1));
    }
    LoopEnded(self, kSelf_i, 30);
}

void TestSorroPattern(CInstance* self, CInstance* other) {
    const double colour = VolleyColour(Timer(self));
    // Colours are never negative, so -1 can stand for a step without a volley. The position check
    // below runs either way.
    if (colour >= 0) TestSorroVolley(self, other, colour);
    StopAtFiringPosition(self, other);
}

} // namespace

void vtl_Object_obj_test_sorro_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_Create_0", 1);
    // The bar runs from 100 down to 30, so the attack takes 70 points of damage.
    BossAttack_Create(self, other, kObject_obj_test_sorro);
}

void vtl_Object_obj_test_sorro_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_Step_0", 1);
    BossAttack_Step(self, other, kObject_obj_test_sorro, TestSorroPattern);
}

void vtl_Object_obj_test_sorro_Collision_52(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_Collision_52", 1);
    // The partner's object is passed as a constant because BombDamage chooses its factor by it;
    // this bomb takes 1.8 * 0.1 = 0.18 per run.
    BossAttack_Hit(self, other, kObject_obj_test_sorro, kObject_obj_velkaC_bomb);
}

void vtl_Object_obj_test_sorro_Collision_48(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_Collision_48", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro, kObject_obj_velkaB_bomb);
}

void vtl_Object_obj_test_sorro_Collision_41(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_Collision_41", 1);
    // This bomb has no case of its own in BombDamage and takes the general one, 0.32 * 0.1 * 1 =
    // 0.032.
    BossAttack_Hit(self, other, kObject_obj_test_sorro, kObject_obj_velkaA_bomb_2);
}

void vtl_Object_obj_test_sorro_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_Collision_23", 1);
    // The parent object only selects the shot path; the damage then depends on the object index of
    // other itself.
    BossAttack_Hit(self, other, kObject_obj_test_sorro, kObject_shot_parent);
}

void vtl_Object_obj_test_sorro_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_Draw_0", 1);
    (void)other;
    BossAttack_Draw(self);
}
