// obj_test_sorro9: the fourth non-spell. A ring of ten groups of three linked turning bullets,
// each group with a familiar, fired at a period that shortens from 20 to 10 steps as the boss's
// health falls; every 300 steps a circling laser familiar.
#include "Game_Code.h"
#include "boss/Boss_Attack.h"

#include "builtins/Builtin_Direct_Math.h"

#include <cmath>

using namespace game;

namespace {

// Each due step fires one volley, and the rest is wiring from engine events to the shared
// BossAttack_ routines. The Step event hands TestSorro9Pattern to BossAttack_Step; the pattern
// reads the timer and decides whether a volley, a laser familiar or both are due. The volley keeps
// its working values in instance variables, so the familiar and all three bullets of a group are
// stored on the boss before LinkFamiliar runs.
void TestSorro9Volley(CInstance* self, CInstance* other) {
    PlaySound(self, other, kSound_sfx_shot_standard);
    SetSelf(self, kSelf_angle, Direct_random_range(-32, 32));
    const InstanceSlot results[] = {kSelf_bul1, kSelf_bul2, kSelf_bul3};
    const int32_t objects[] = {kObject_obj_bullet_sorro_1, kObject_obj_bullet_sorro_2, kObject_obj_bullet_sorro_3};
    for (int i = 0; i < 10; ++i) {
        SetSelf(self, kSelf_i, i);
        SetSelf(self, kSelf_idfam, MakeInstance(self->x, self->y, kObject_obj_fam_sorro_n4));
        // One random number serves as both a pixel shift and a rotation. With 10 the ring is
        // centred at (x + 10, y + 10), group 0 flies at 10, 22 and 34 degrees, and group 1 starts
        // at 46, so the 30 bullets stand 12 degrees apart all round.
        const double a = SelfNumber(self, kSelf_angle);
        for (int k = 0; k < 3; ++k) {
            const double speed = Direct_random_range(1, 1.1);
            SetSelf(self, results[k],
                    ShotA1(self, other, self->x + a, self->y + a, speed, a + 12 * k + 36 * i, kSprite_spr_bullet_ball,
                           10, 0, objects[k]));
        }
        // Must follow the inner loop: bul1 to bul3 then belong to this group, and the next pass
        // overwrites them.
        LinkFamiliar(self, other, SelfNumber(self, kSelf_bul1));
    }
    LoopEnded(self, kSelf_i, 10);
}

void TestSorro9Pattern(CInstance* self, CInstance* other) {
    const double timer = Timer(self);
    // Health 100 gives r = 2 and a period of 20; health 55 gives 15.5, which floor cuts to a whole
    // 15 steps; health 0 gives 10.
    const double r = (100 + GlobalNumber(kGlobal_bossHealth)) / 100;
    if (Every(timer, std::floor(10 * r))) TestSorro9Volley(self, other);
    if (Every(timer, 300)) MakeInstance(self->x, self->y, kObject_obj_fam_sorro_n4_2);
    StopAtFiringPosition(self, other);
}

} // namespace

void vtl_Object_obj_test_sorro9_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro9_Create_0", 1);
    BossAttack_Create(self, other, kObject_obj_test_sorro9);
}

void vtl_Object_obj_test_sorro9_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro9_Step_0", 1);
    BossAttack_Step(self, other, kObject_obj_test_sorro9, TestSorro9Pattern);
}

// The four collision handlers differ only in the object they pass, so the number in the name and
// that object have to stay paired.
void vtl_Object_obj_test_sorro9_Collision_52(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro9_Collision_52", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro9, kObject_obj_velkaC_bomb);
}

void vtl_Object_obj_test_sorro9_Collision_48(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro9_Collision_48", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro9, kObject_obj_velkaB_bomb);
}

void vtl_Object_obj_test_sorro9_Collision_41(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro9_Collision_41", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro9, kObject_obj_velkaA_bomb_2);
}

void vtl_Object_obj_test_sorro9_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro9_Collision_23", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro9, kObject_shot_parent);
}

void vtl_Object_obj_test_sorro9_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro9_Draw_0", 1);
    (void)other;
    BossAttack_Draw(self);
}
