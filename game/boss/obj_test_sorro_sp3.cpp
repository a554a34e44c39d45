// obj_test_sorro_sp3 (spell card 2): familiars only while the boss's health is 75 or more; below
// that the field is cleared once and the boss fires, every third step of a 180-step cycle's first
// 90, a bubble and ten ring bullets around an aim that turns by 15 degrees a volley, then glides.
#include "Game_Code.h"
#include "boss/Boss_Attack.h"

#include "builtins/Builtin_Direct_Math.h"
#include "builtins/Builtin_World.h"

using namespace game;

namespace {

// Runs a two-phase attack in which kSelf_phase chooses what is active. TestSorroSp3Pattern calls
// CallFamiliar on each step in either phase, switches the phase when health drops far enough, and
// from then on also runs SecondPhase. Both phases share one timer, which the switch sets to 0 and
// SecondPhase then loops. SecondPhase owns the aim in kSelf_angle, and TestSorroSp3Volley only
// reads it.
void CallFamiliar(CInstance* self, CInstance* other) {
    if (!Every(Timer(self), 47)) return;
    // Five familiars still allow one more, so this function brings the number up to six at the
    // most.
    if (!AtMost(Direct_instance_number(self, other, kObject_obj_fam_sorro_sp2), 5)) return;
    const double y = Direct_random_range(96, 150);
    const double x = Direct_random_range(96, 544);
    MakeInstance(x, y, kObject_obj_fam_sorro_sp2);
}

void TestSorroSp3Volley(CInstance* self, CInstance* other) {
    PlaySound(self, other, kSound_sfx_shot_standard);
    const double angle = SelfNumber(self, kSelf_angle);
    ShotA1(self, other, self->x, self->y, 3, angle, kSprite_spr_bullet_bubble, 5, 1, kObject_obj_bullet_basic);
    for (int i = 0; i < 10; ++i) {
        SetSelf(self, kSelf_i, i);
        // Speed and direction are drawn in separate statements because C++ does not fix the order
        // in which arguments are evaluated; inside the call, the two draws could swap places. At
        // 1.5 to 3 the bullets keep level with the bubble or trail behind it.
        const double speed = Direct_random_range(1.5, 3);
        const double direction = angle + Direct_random_range(-5, 5);
        ShotA1(self, other, self->x, self->y, speed, direction, kSprite_spr_bullet_ringball, 5, 1,
               kObject_obj_bullet_basic);
    }
    LoopEnded(self, kSelf_i, 10);
}

void SecondPhase(CInstance* self, CInstance* other) {
    const double timer = Timer(self);
    if (Equals(timer, 1))
        SetSelf(self, kSelf_angle, Script(vtl_Script_getAngleToPlayer, self, other, self->x, self->y));
    // Step 90 is excluded, so the last volley of a cycle comes at 87 and the glide starts on a
    // step without one.
    if (Every(timer, 3) && Below(timer, 90)) {
        TestSorroSp3Volley(self, other);
        // The turn follows the volley and begins at step 21, so the volleys up to 21 keep the
        // first aim and the one at 24 is the first to move. By step 87 the aim has turned 22
        // times, or 330 degrees.
        if (Above(timer, 18)) SetSelf(self, kSelf_angle, SelfNumber(self, kSelf_angle) + 15);
    }
    if (Equals(timer, 90)) Script(vtl_Script_boss_move_random, self, other, self->id);
    // The timer then passes 1 again, which takes a fresh aim at the player for the next cycle.
    if (Equals(timer, 180)) SetSelf(self, kSelf_timer, 0);
}

void TestSorroSp3Pattern(CInstance* self, CInstance* other) {
    CallFamiliar(self, other);
    // The phase test acts as a latch: health stays below 75 afterwards, and without it the field
    // would be cleared and the timer zeroed on each step.
    if (Below(Global(kGlobal_bossHealth), 75) && Equals(Self(self, kSelf_phase), 0)) {
        SetSelf(self, kSelf_phase, 1);
        Script(vtl_Script_DeleteShotAll, self, other, 0);
        // SecondPhase takes its aim at step 1, so the count left over from the first phase has to
        // go.
        SetSelf(self, kSelf_timer, 0);
    }
    // Not an else, so SecondPhase is already called on the step of the switch, with the timer at
    // 0.
    if (Equals(Self(self, kSelf_phase), 1)) SecondPhase(self, other);
    SpriteBySpeed(self);
}

} // namespace

void vtl_Object_obj_test_sorro_sp3_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp3_Create_0", 1);
    BossAttack_Create(self, other, kObject_obj_test_sorro_sp3);
}

void vtl_Object_obj_test_sorro_sp3_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp3_Step_0", 1);
    BossAttack_Step(self, other, kObject_obj_test_sorro_sp3, TestSorroSp3Pattern);
}

void vtl_Object_obj_test_sorro_sp3_Collision_52(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp3_Collision_52", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp3, kObject_obj_velkaC_bomb);
}

void vtl_Object_obj_test_sorro_sp3_Collision_48(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp3_Collision_48", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp3, kObject_obj_velkaB_bomb);
}

void vtl_Object_obj_test_sorro_sp3_Collision_41(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp3_Collision_41", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp3, kObject_obj_velkaA_bomb_2);
}

void vtl_Object_obj_test_sorro_sp3_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp3_Collision_23", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_sp3, kObject_shot_parent);
}

void vtl_Object_obj_test_sorro_sp3_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_sp3_Draw_0", 1);
    (void)other;
    BossAttack_Draw(self);
}
