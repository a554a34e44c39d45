// obj_test_sorro_sp4 (spell card 5): a bouncing familiar at the first step; rings of twelve every
// 20 steps and of eight every 11 steps from random points around the boss at random speeds; every
// 60 steps two rings of twenty aimed at the player from 48 pixels inside each side of the room.
#include "Game_Code.h"
#include "boss/Boss_Attack.h"

#include "builtins/Builtin_Direct_Math.h"

using namespace game;

namespace {

// Layers three kinds of ring on one timer that the pattern never resets. OffsetRing holds what
// differs between the two scattered rings, and FireOffsetRing draws the random values and fires
// the bullets; SideRing builds the aimed rings from a fixed x. All of them store their starting
// direction in kSelf_angle, which is overwritten by the next ring and so is read back at once.
// Layers that fall due on the same step all fire, in the order of the checks.
struct OffsetRing {
    // count * spread has to be 360 for the ring to close evenly, as in 12 * 30 and 8 * 45.
    int count;
    double spread; // degrees between bullets, also the range of the random turn
    double colour;
    int32_t sound;
};

void FireOffsetRing(CInstance* self, CInstance* other, const OffsetRing& ring) {
    PlaySound(self, other, ring.sound);
    // Two separate draws, so the centre can lie anywhere in a 64 by 64 pixel square around the
    // boss.
    const double dx = Direct_random_range(-32, 32);
    const double dy = Direct_random_range(-32, 32);
    // Drawn once for the whole ring, outside the loop, so that it stays a circle as it grows.
    const double speed = Direct_random_range(1.2, 2);
    // A turn of up to one gap covers all the rotations that look different. With a spread of 30
    // and a draw of 12, the bullets fly at 12, 42 and so on to 342.
    SetSelf(self, kSelf_angle, Direct_random_range(0, ring.spread));
    const double angle = SelfNumber(self, kSelf_angle);
    for (int i = 0; i < ring.count; ++i) {
        SetSelf(self, kSelf_i, i);
        ShotA1(self, other, self->x + dx, self->y + dy, speed, angle + ring.spread * i, kSprite_spr_bullet_ball, 3,
               ring.colour, kObject_obj_bullet_basic);
    }
    LoopEnded(self, kSelf_i, ring.count);
}

void SideRing(CInstance* self, CInstance* other, double x) {
    // Aimed from the ring's own x rather than the boss's, so bullet 0 heads straight for the
    // player and bullet 10, 180 degrees on, straight away.
    SetSelf(self, kSelf_angle, Script(vtl_Script_getAngleToPlayer, self, other, x, self->y));
    const double angle = SelfNumber(self, kSelf_angle);
    for (int i = 0; i < 20; ++i) {
        SetSelf(self, kSelf_i, i);
        ShotA1(self, other, x, self->y, 2, angle + 18 * i, kSprite_spr_bullet_ball, 3, 7, kObject_obj_bullet_basic);
    }
    LoopEnded(self, kSelf_i, 20);
}

void TestSorroSp4Pattern(CInstance* self, CInstance* other) {
    const double timer = Timer(self);
    if (Equals(timer, 1)) {
        PlaySound(self, other, kSound_sfx_weird);
        MakeInstance(self->x, self->y, kObject_obj_fam_sorro_8);
    }
    // The values follow the field order of OffsetRing: count, spread, colour, sound.
    if (Every(timer, 20)) FireOffsetRing(self, other, {12, 30, 1, kSound_sfx_shot_big});
    if (Every(timer, 11)) FireOffsetRing(self, other, {8, 45, 8, kSound_sfx_shot_standard});
    if (Every(timer, 60)) {
        // Played here and not in SideRing, so the two rings share one sound.
        PlaySound(self, other, kSound_sfx_shot_huge);
        SideRing(self, other, 48);
        // 592 is 640 - 48, the mirror image of the left ring's x.
        SideRing(self, other, 592);
    }
}

} // namespace

void vtl_Object_obj_test_sorro_sp4_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp4_Create_0", 1);
    BossAttack_Create(self, other, kObject_obj_test_sorro_sp4);
}

void vtl_Object_obj_test_sorro_sp4_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp4_Step_0", 1);
    BossAttack_Step(self, other, kObject_obj_test_sorro_sp4, TestSorroSp4Pattern);
}

// A hit is reported with this attack's object first and the object that struck it second.
void vtl_Object_obj_test_sorro_sp4_Collision_52(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp4_Collision_52", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp4, kObject_obj_velkaC_bomb);
}

void vtl_Object_obj_test_sorro_sp4_Collision_48(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp4_Collision_48", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp4, kObject_obj_velkaB_bomb);
}

void vtl_Object_obj_test_sorro_sp4_Collision_41(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp4_Collision_41", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp4, kObject_obj_velkaA_bomb_2);
}

void vtl_Object_obj_test_sorro_sp4_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp4_Collision_23", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp4, kObject_shot_parent);
}

void vtl_Object_obj_test_sorro_sp4_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp4_Draw_0", 1);
    (void)other;
    BossAttack_Draw(self);
}
