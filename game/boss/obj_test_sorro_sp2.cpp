// obj_test_sorro_sp2 (spell card 4): every 13 steps two rings of eight bending pellets, one
// turning each way, whose unwrapped base directions start at the player and part by 7 degrees a
// pair; every 27 steps a ring of 36 accelerating amulets around a point shifted along the diagonal.
#include "Game_Code.h"
#include "boss/Boss_Attack.h"

#include "builtins/Builtin_Direct_Math.h"

using namespace game;

namespace {

// Eight pellets from the base in `slot`, turning by `turn` toward base + 60 * sign(turn).
void PelletRing(CInstance* self, CInstance* other, InstanceSlot slot, double turn, double colour) {
    // Eight steps of 45 add up to 360, so the slot leaves the loop one full turn higher, with the
    // same heading. A base of 90 fires at 90, 135 and so on up to 405 and ends at 450.
    for (int i = 0; i < 8; ++i) {
        SetSelf(self, kSelf_i, i);
        const double angle = SelfNumber(self, slot);
        // The target is derived from the same unwrapped angle, so the two stay exactly 60 apart:
        // 405 bends toward 465, not 105. Wrapping only one of them would break that distance.
        Script(vtl_Script_CreateShotC1, self, other, self->x, self->y, 3, angle, turn, angle + (turn > 0 ? 60 : -60),
               kSprite_spr_bullet_pellet, 3, colour, kObject_obj_bullet_basic);
        SetSelf(self, slot, angle + 45);
    }
    LoopEnded(self, kSelf_i, 8);
}

void AmuletRing(CInstance* self, CInstance* other) {
    PlaySound(self, other, kSound_sfx_shot_big);
    // The random start spans one gap between amulets, so the ring can take any rotation: a start
    // of 4 gives 4, 14, 24 and so on to 354.
    SetSelf(self, kSelf_angle3, Direct_random_range(0, 10));
    // One draw is added to both x and y, which is what keeps the centre on the diagonal, from
    // (-32, -32) to (32, 32) around the boss.
    const double offset = Direct_random_range(-32, 32);
    for (int i = 0; i < 36; ++i) {
        SetSelf(self, kSelf_i, i);
        const double angle = SelfNumber(self, kSelf_angle3);
        Script(vtl_Script_CreateShotA2, self, other, self->x + offset, self->y + offset, 3, angle, 0.1, 4,
               kSprite_spr_bullet_amulet, 10, 8, kObject_obj_bullet_basic);
        // Also ends a full turn higher, which does not matter because angle3 is drawn anew for
        // each ring.
        SetSelf(self, kSelf_angle3, angle + 10);
    }
    LoopEnded(self, kSelf_i, 36);
}

void TestSorroSp2Pattern(CInstance* self, CInstance* other) {
    const double timer = Timer(self);
    // Both bases have to be set before the first volley at step 13. The pattern never resets the
    // timer, so the aim is taken once and later volleys only drift away from it.
    if (Equals(timer, 1)) {
        SetSelf(self, kSelf_angle, Script(vtl_Script_getAngleToPlayer, self, other, self->x, self->y));
        SetSelf(self, kSelf_angle2, Script(vtl_Script_getAngleToPlayer, self, other, self->x, self->y));
    }
    if (Every(timer, 13)) {
        PlaySound(self, other, kSound_sfx_shot_standard);
        // The sign of the turn picks the side the pellets bend to; the two rings use separate
        // slots so that their bases can part.
        PelletRing(self, other, kSelf_angle, 0.5, 7);
        PelletRing(self, other, kSelf_angle2, -0.5, 1);
        // Each base drifts against the bend of its own pellets. With the player at 90, the fourth
        // pair starts from headings 69 and 111, leaving whole turns aside.
        SetSelf(self, kSelf_angle, SelfNumber(self, kSelf_angle) - 7);
        SetSelf(self, kSelf_angle2, SelfNumber(self, kSelf_angle2) + 7);
    }
    if (Every(timer, 27)) AmuletRing(self, other);
    SpriteBySpeed(self);
}

} // namespace

void vtl_Object_obj_test_sorro_sp2_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp2_Create_0", 1);
    BossAttack_Create(self, other, kObject_obj_test_sorro_sp2);
}

// The pattern goes in as a function pointer, so its signature has to match what BossAttack_Step
// takes.
void vtl_Object_obj_test_sorro_sp2_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp2_Step_0", 1);
    BossAttack_Step(self, other, kObject_obj_test_sorro_sp2, TestSorroSp2Pattern);
}

void vtl_Object_obj_test_sorro_sp2_Collision_52(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp2_Collision_52", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp2, kObject_obj_velkaC_bomb);
}

void vtl_Object_obj_test_sorro_sp2_Collision_48(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp2_Collision_48", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp2, kObject_obj_velkaB_bomb);
}

void vtl_Object_obj_test_sorro_sp2_Collision_41(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp2_Collision_41", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp2, kObject_obj_velkaA_bomb_2);
}

void vtl_Object_obj_test_sorro_sp2_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp2_Collision_23", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp2, kObject_shot_parent);
}

void vtl_Object_obj_test_sorro_sp2_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp2_Draw_0", 1);
    (void)other;
    BossAttack_Draw(self);
}
