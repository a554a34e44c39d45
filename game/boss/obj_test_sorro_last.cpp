// obj_test_sorro_last (the last spell): the boss only places its two circling familiars, which
// fire the whole pattern, and waits out its countdown drawn half transparent.
#include "Game_Code.h"
#include "boss/Boss_Attack.h"

using namespace game;

namespace {

// Spawns a pair of familiars on one step and afterwards only refreshes the boss's sprite, so no
// bullet is created here. BossAttack_Step receives the pattern as a callback, and the other events
// go straight to shared BossAttack_ routines.
void TestSorroLastPattern(CInstance* self, CInstance* other) {
    (void)other;
    // The equality test is what limits this to one pair. The pattern never writes the timer; a
    // reset that let it pass 1 again would add a second pair on top of the first.
    if (Equals(Timer(self), 1)) {
        MakeInstance(self->x, self->y, kObject_obj_fam_sorro_last1);
        MakeInstance(self->x, self->y, kObject_obj_fam_sorro_last2);
    }
    // Stays outside the condition because the sprite has to be updated on every call, not just on
    // the spawning step.
    SpriteBySpeed(self);
}

} // namespace

void vtl_Object_obj_test_sorro_last_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_last_Create_0", 1);
    BossAttack_Create(self, other, kObject_obj_test_sorro_last);
}

void vtl_Object_obj_test_sorro_last_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_last_Step_0", 1);
    BossAttack_Step(self, other, kObject_obj_test_sorro_last, TestSorroLastPattern);
}

// Bombs and shots are still reported to BossAttack_Hit under this attack's own object, even though
// the boss itself does not fire.
void vtl_Object_obj_test_sorro_last_Collision_52(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_last_Collision_52", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_last, kObject_obj_velkaC_bomb);
}

void vtl_Object_obj_test_sorro_last_Collision_48(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_last_Collision_48", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_last, kObject_obj_velkaB_bomb);
}

void vtl_Object_obj_test_sorro_last_Collision_41(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_last_Collision_41", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_last, kObject_obj_velkaA_bomb_2);
}

void vtl_Object_obj_test_sorro_last_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_last_Collision_23", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_last, kObject_shot_parent);
}

void vtl_Object_obj_test_sorro_last_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_last_Draw_0", 1);
    (void)other;
    // The faded routine takes the place of the plain BossAttack_Draw and needs only the boss,
    // which is why other is discarded.
    BossAttack_DrawFaded(self);
}
