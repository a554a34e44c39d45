// The events of the eleven in-between objects, in fight order: each runs the phase of its row
// (Boss_Phase).
#include "stage/Boss_Phase.h"

using namespace game;

// The first row: a boss bar of health 100 and 0 lives, the life type left as it was, no flight and
// no declaration.
void vtl_Object_obj_ninae_inbetw_pre_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_pre_Create_0", 1);
    // The lookup runs on every call, so the object passed here must have its own row, or the last
    // row is used without warning.
    BossPhase_Create(self, other, BossPhase_Of(kObject_obj_ninae_inbetw_pre));
}
// Changes into obj_test_sorro after 180 unpaused steps, snapping home if the boss is within 4
// pixels on both axes.
void vtl_Object_obj_ninae_inbetw_pre_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_pre_Step_0", 1);
    BossPhase_Step(self, other, BossPhase_Of(kObject_obj_ninae_inbetw_pre));
}
// A collision only plays the plink sound through sfx_play, which cuts a still-playing plink first
// except during a transition.
void vtl_Object_obj_ninae_inbetw_pre_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_pre_Collision_23", 1);
    BossPhase_Hit(self, other);
}
// Only draw_self: the phase itself draws no bar or text.
void vtl_Object_obj_ninae_inbetw_pre_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_pre_Draw_0", 1);
    BossPhase_Draw(self, other);
}

// Loads health 30 with 5 lives, keeps the life type, and declares obj_stg0_card1 at (528, 80).
void vtl_Object_obj_ninae_inbetw_n1_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n1_Create_0", 1);
    BossPhase_Create(self, other, BossPhase_Of(kObject_obj_ninae_inbetw_n1));
}
// Changes into obj_test_sorro2 at step 180.
void vtl_Object_obj_ninae_inbetw_n1_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n1_Step_0", 1);
    BossPhase_Step(self, other, BossPhase_Of(kObject_obj_ninae_inbetw_n1));
}
void vtl_Object_obj_ninae_inbetw_n1_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n1_Collision_23", 1);
    BossPhase_Hit(self, other);
}
void vtl_Object_obj_ninae_inbetw_n1_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n1_Draw_0", 1);
    BossPhase_Draw(self, other);
}

// Health 100, 4 lives and life type 1. No spell card is declared, because the row's declaration
// column is -1.
void vtl_Object_obj_sorro_inbetw_sp1_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp1_Create_0", 1);
    BossPhase_Create(self, other, BossPhase_Of(kObject_obj_sorro_inbetw_sp1));
}
// Changes into obj_test_sorro3 at step 180.
void vtl_Object_obj_sorro_inbetw_sp1_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp1_Step_0", 1);
    BossPhase_Step(self, other, BossPhase_Of(kObject_obj_sorro_inbetw_sp1));
}
void vtl_Object_obj_sorro_inbetw_sp1_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp1_Collision_23", 1);
    BossPhase_Hit(self, other);
}
void vtl_Object_obj_sorro_inbetw_sp1_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp1_Draw_0", 1);
    BossPhase_Draw(self, other);
}

// Health 100, 3 lives and life type 2, declaring obj_stg0_card3 without a flight home.
void vtl_Object_obj_ninae_inbetw_n2_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n2_Create_0", 1);
    BossPhase_Create(self, other, BossPhase_Of(kObject_obj_ninae_inbetw_n2));
}
// Changes into obj_test_sorro_sp1.
void vtl_Object_obj_ninae_inbetw_n2_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n2_Step_0", 1);
    BossPhase_Step(self, other, BossPhase_Of(kObject_obj_ninae_inbetw_n2));
}
void vtl_Object_obj_ninae_inbetw_n2_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n2_Collision_23", 1);
    BossPhase_Hit(self, other);
}
void vtl_Object_obj_ninae_inbetw_n2_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n2_Draw_0", 1);
    BossPhase_Draw(self, other);
}

// The first row with a flight: friction 0 and a move toward (320, 96) at speed 4, with health 50,
// 3 lives, life type 2 and obj_stg0_card4 declared.
void vtl_Object_obj_sorro_inbetw_sp2_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp2_Create_0", 1);
    BossPhase_Create(self, other, BossPhase_Of(kObject_obj_sorro_inbetw_sp2));
}
// Moving 4 pixels a step, the boss is snapped onto home once within 4 pixels on both axes, then
// changes into obj_test_sorro_sp2 at step 180.
void vtl_Object_obj_sorro_inbetw_sp2_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp2_Step_0", 1);
    BossPhase_Step(self, other, BossPhase_Of(kObject_obj_sorro_inbetw_sp2));
}
void vtl_Object_obj_sorro_inbetw_sp2_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp2_Collision_23", 1);
    BossPhase_Hit(self, other);
}
void vtl_Object_obj_sorro_inbetw_sp2_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp2_Draw_0", 1);
    BossPhase_Draw(self, other);
}

// Health 100, 2 lives and life type 1, with no declaration and no flight.
void vtl_Object_obj_sorro_inbetw_sp3_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp3_Create_0", 1);
    BossPhase_Create(self, other, BossPhase_Of(kObject_obj_sorro_inbetw_sp3));
}
// Changes into obj_test_sorro7.
void vtl_Object_obj_sorro_inbetw_sp3_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp3_Step_0", 1);
    BossPhase_Step(self, other, BossPhase_Of(kObject_obj_sorro_inbetw_sp3));
}
void vtl_Object_obj_sorro_inbetw_sp3_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp3_Collision_23", 1);
    BossPhase_Hit(self, other);
}
void vtl_Object_obj_sorro_inbetw_sp3_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp3_Draw_0", 1);
    BossPhase_Draw(self, other);
}

// Health 100 with 1 life and life type 2; flies home and declares obj_stg0_card2.
void vtl_Object_obj_ninae_inbetw_n3_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n3_Create_0", 1);
    BossPhase_Create(self, other, BossPhase_Of(kObject_obj_ninae_inbetw_n3));
}
// Changes into obj_test_sorro_sp3.
void vtl_Object_obj_ninae_inbetw_n3_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n3_Step_0", 1);
    BossPhase_Step(self, other, BossPhase_Of(kObject_obj_ninae_inbetw_n3));
}
void vtl_Object_obj_ninae_inbetw_n3_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n3_Collision_23", 1);
    BossPhase_Hit(self, other);
}
void vtl_Object_obj_ninae_inbetw_n3_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n3_Draw_0", 1);
    BossPhase_Draw(self, other);
}

// Health 50, 1 life and life type 2; flies home and declares obj_stg0_card5.
void vtl_Object_obj_sorro_inbetw_sp4_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp4_Create_0", 1);
    BossPhase_Create(self, other, BossPhase_Of(kObject_obj_sorro_inbetw_sp4));
}
// Changes into obj_test_sorro_sp4.
void vtl_Object_obj_sorro_inbetw_sp4_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp4_Step_0", 1);
    BossPhase_Step(self, other, BossPhase_Of(kObject_obj_sorro_inbetw_sp4));
}
void vtl_Object_obj_sorro_inbetw_sp4_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp4_Collision_23", 1);
    BossPhase_Hit(self, other);
}
void vtl_Object_obj_sorro_inbetw_sp4_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp4_Draw_0", 1);
    BossPhase_Draw(self, other);
}

// Health 100 with 0 lives and life type 1; it neither flies nor declares.
void vtl_Object_obj_sorro_inbetw_sp5_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp5_Create_0", 1);
    BossPhase_Create(self, other, BossPhase_Of(kObject_obj_sorro_inbetw_sp5));
}
// Changes into obj_test_sorro9.
void vtl_Object_obj_sorro_inbetw_sp5_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp5_Step_0", 1);
    BossPhase_Step(self, other, BossPhase_Of(kObject_obj_sorro_inbetw_sp5));
}
void vtl_Object_obj_sorro_inbetw_sp5_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp5_Collision_23", 1);
    BossPhase_Hit(self, other);
}
void vtl_Object_obj_sorro_inbetw_sp5_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_sp5_Draw_0", 1);
    BossPhase_Draw(self, other);
}

// A bar of only 0.1 health with 0 lives and life type 2; flies home and declares obj_stg0_card6.
void vtl_Object_obj_ninae_inbetw_n4_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n4_Create_0", 1);
    BossPhase_Create(self, other, BossPhase_Of(kObject_obj_ninae_inbetw_n4));
}
// Changes into obj_test_sorro_survival.
void vtl_Object_obj_ninae_inbetw_n4_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n4_Step_0", 1);
    BossPhase_Step(self, other, BossPhase_Of(kObject_obj_ninae_inbetw_n4));
}
void vtl_Object_obj_ninae_inbetw_n4_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n4_Collision_23", 1);
    BossPhase_Hit(self, other);
}
void vtl_Object_obj_ninae_inbetw_n4_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_inbetw_n4_Draw_0", 1);
    BossPhase_Draw(self, other);
}

// The last row: health 0.1, 0 lives, life type 2 and friction 0 without a flight. It declares
// obj_stg0_card7 and is the only Create that also makes obj_lastspell_music at (0, 0).
void vtl_Object_obj_sorro_inbetw_last_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_last_Create_0", 1);
    BossPhase_Create(self, other, BossPhase_Of(kObject_obj_sorro_inbetw_last));
}
// The only row without the arrival test, so the boss keeps any motion it carries until it changes
// into obj_test_sorro_last.
void vtl_Object_obj_sorro_inbetw_last_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_last_Step_0", 1);
    BossPhase_Step(self, other, BossPhase_Of(kObject_obj_sorro_inbetw_last));
}
// Same sound as every other phase; nothing here touches the boss bar.
void vtl_Object_obj_sorro_inbetw_last_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_last_Collision_23", 1);
    BossPhase_Hit(self, other);
}
// The sprite drawn is whichever one the step chose, moving or idle.
void vtl_Object_obj_sorro_inbetw_last_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_inbetw_last_Draw_0", 1);
    BossPhase_Draw(self, other);
}
