// obj_test_sorro_sp1 (spell card 3): a 600-step cycle. Two triads of straight lasers on either
// side of the player at its first step; two bubbles every 15 steps from the top centre in a
// swinging direction; twice a cycle a 59-step charge at half speed, then a burst of every bubble
// into 17 bullets, normal speed and a glide (the first at random, the second toward the player).
#include "Game_Code.h"
#include "boss/Boss_Attack.h"

#include "builtins/Builtin_Direct_Math.h"
#include "builtins/Builtin_World.h"

using namespace game;

namespace {

// Runs a looping timeline from the boss's timer, with TestSorroSp1Pattern choosing which helper
// acts on a given step. Lasers sets angle and calls LaserTriad twice, while Bubbles drops the
// objects that Burst later counts, replaces with bullets and destroys. Charge and Burst belong
// together: Charge lowers room_speed and Burst is what raises it again, so each charge window has
// to end in a burst. Setting the timer back to 0 starts the next round, lasers included.
void LaserTriad(CInstance* self, CInstance* other, double colour, int32_t object) {
    const double angle = SelfNumber(self, kSelf_angle);
    for (int i = 0; i < 3; ++i) {
        SetSelf(self, kSelf_i, i);
        // The three beams split the circle evenly: an angle of 50 gives 50, 170 and 290 degrees.
        Script(vtl_Script_CreateStraightLaserA1, self, other, self->x, self->y, angle + 120 * i, 1000, 5, 2, 480,
               kSprite_spr_bullet_laser, colour, 120, object);
    }
    LoopEnded(self, kSelf_i, 3);
}

void Lasers(CInstance* self, CInstance* other) {
    PlaySound(self, other, kSound_sfx_shot_laser);
    // Kept in a local because both triads need the same value, once added to the aim and once
    // taken away.
    const double offset = Direct_random_range(5, 30);
    SetSelf(self, kSelf_angle, Script(vtl_Script_getAngleToPlayer, self, other, self->x, self->y) + Local(offset));
    LaserTriad(self, other, 7, kObject_obj_bullet_sorro_sp3_laser);
    // The angle already holds aim + offset, so twice the offset comes off to reach aim - offset.
    // With the player at 90 and an offset of 20, the triads start at 110 and 70, which leaves the
    // player midway between two beams.
    SetSelf(self, kSelf_angle, SelfNumber(self, kSelf_angle) - 2 * offset);
    LaserTriad(self, other, 8, kObject_obj_bullet_sorro_sp3_laser_p);
}

void Bubbles(CInstance* self, CInstance* other, double timer) {
    PlaySound(self, other, kSound_sfx_shot_standard);
    // The sine swings the direction between 180 and 360 degrees, the lower half circle, around
    // 270, which is straight down. Step 75 gives dsin(90) = 1 and so 360; step 225 gives 180. One
    // swing takes 300 steps, so the reset at 600 falls on a whole number of swings and the
    // direction does not jump.
    SetSelf(self, kSelf_angle2, Local(270.0) + Local(90.0) * Builtin(self, other, CallSlot::dsin, timer * 1.2));
    const double direction = SelfNumber(self, kSelf_angle2);
    // Both bubbles share one path and differ only in speed, so the gap between them grows by 0.4
    // pixels a step.
    ShotA1(self, other, 320, 16, 1.4, direction, kSprite_spr_bullet_bubble, 2, 1, kObject_obj_bullet_sorro_sp3);
    ShotA1(self, other, 320, 16, 1, direction, kSprite_spr_bullet_bubble, 2, 1, kObject_obj_bullet_sorro_sp3);
}

void Charge(CInstance* self, CInstance* other) {
    PlaySound(self, other, kSound_sfx_weird);
    // Set again on each step of the charge window, which changes nothing after the first. At 30
    // steps a second the 59 steps last about two seconds.
    SetBuiltinVariable(self, "room_speed", Local(30.0));
    SetBuiltinVariable(self, "sprite_index", Local(static_cast<double>(kSprite_spr_enemy_sorro_charge)));
}

// Every bubble in the room bursts into 17 bullets (counted before, destroyed after the loop).
void Burst(CInstance* self, CInstance* other, CompiledScript move) {
    PlaySound(self, other, kSound_sfx_halvi_slash);
    // Ends the slow motion begun by Charge.
    SetBuiltinVariable(self, "room_speed", Local(60.0));
    // The caller picks the glide by passing the script itself, and it starts before the bubbles
    // are turned into bullets.
    Script(move, self, other, self->id);
    struct Ring {
        int count;
        int32_t sprite;
    };
    // The counts add up to 17 for each bubble, so 12 bubbles make 204 bullets.
    const Ring rings[] = {{5, kSprite_spr_bullet_dot}, {5, kSprite_spr_bullet_ball}, {7, kSprite_spr_bullet_bigball}};
    // With no bubbles in the room the loop starts at -1 and is skipped, and so is the destroying
    // block below.
    const int32_t bubbles = Direct_instance_number(self, other, kObject_obj_bullet_sorro_sp3);
    for (int i = bubbles - 1; i >= 0; --i) {
        SetSelf(self, kSelf_i, i);
        // The index is only meaningful while the set of bubbles stays the same. Destroying one
        // inside this loop would shift the others and make later lookups miss, so removal waits
        // until all bullets exist.
        const Local found = Builtin(self, other, CallSlot::instance_find, kObject_obj_bullet_sorro_sp3, i);
        for (const Ring& ring : rings) {
            for (int j = 0; j < ring.count; ++j) {
                SetSelf(self, kSelf_j, j);
                const double x = Number(ScopeVariable(RValue_TruncateInt32(Number(found)), "x"));
                const double y = Number(ScopeVariable(RValue_TruncateInt32(Number(found)), "y"));
                const double speed = Direct_random_range(0.7, 1.4);
                const double direction = Direct_random_range(0, 360);
                ShotA1(self, other, x, y, speed, direction, ring.sprite, 30, 1, kObject_obj_bullet_basic);
            }
            LoopEnded(self, kSelf_j, ring.count);
        }
    }
    // The loop counts down, so its end value is -1 rather than the number of bubbles.
    LoopEnded(self, kSelf_i, -1);
    // Inside the block self is the current bubble, not the boss, so the destroy call removes the
    // bubble.
    for (WithBlock with(self, other, kObject_obj_bullet_sorro_sp3); with.Running(); with.Next()) {
        Direct_instance_destroy(self, other, 0, nullptr);
    }
}

void TestSorroSp1Pattern(CInstance* self, CInstance* other) {
    const double timer = Timer(self);
    if (Equals(timer, 1)) Lasers(self, other);
    if (Every(timer, 15)) Bubbles(self, other, timer);
    // Both bounds are exclusive: charging covers steps 201 to 259 and the burst follows at 260.
    // The second pair works the same way with 501 to 559 and 560.
    if (Above(timer, 200) && Below(timer, 260)) Charge(self, other);
    if (Equals(timer, 260)) Burst(self, other, vtl_Script_boss_move_random);
    if (Above(timer, 500) && Below(timer, 560)) Charge(self, other);
    if (Equals(timer, 560)) Burst(self, other, vtl_Script_boss_move_player);
    // Comes after the other checks, so the bubbles due at step 600 are still fired before the
    // cycle restarts.
    if (Equals(timer, 600)) SetSelf(self, kSelf_timer, 0);
    SpriteBySpeed(self);
}

} // namespace

void vtl_Object_obj_test_sorro_sp1_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp1_Create_0", 1);
    BossAttack_Create(self, other, kObject_obj_test_sorro_sp1);
}

void vtl_Object_obj_test_sorro_sp1_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp1_Step_0", 1);
    BossAttack_Step(self, other, kObject_obj_test_sorro_sp1, TestSorroSp1Pattern);
}

void vtl_Object_obj_test_sorro_sp1_Collision_52(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp1_Collision_52", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp1, kObject_obj_velkaC_bomb);
}

void vtl_Object_obj_test_sorro_sp1_Collision_48(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp1_Collision_48", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp1, kObject_obj_velkaB_bomb);
}

void vtl_Object_obj_test_sorro_sp1_Collision_41(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp1_Collision_41", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp1, kObject_obj_velkaA_bomb_2);
}

void vtl_Object_obj_test_sorro_sp1_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp1_Collision_23", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp1, kObject_shot_parent);
}

void vtl_Object_obj_test_sorro_sp1_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp1_Draw_0", 1);
    (void)other;
    BossAttack_Draw(self);
}
