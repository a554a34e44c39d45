// The events of the seven spell-card declarations: each runs the declaration of its row
// (Spell_Declaration).
#include "stage/Spell_Declaration.h"

using namespace game;

// Every card's Create is the same call with no table row, so all seven start at the same bonus and
// create the same cut-in and sound.
void vtl_Object_obj_stg0_card1_Create_0(CInstance* self, CInstance* other) {
    // The frame is a local, so it lasts until the event returns and spans the whole shared call.
    FunctionFrame frame("vtl_Object_obj_stg0_card1_Create_0", 1);
    SpellDeclaration_Create(self, other);
}
// Destroy takes no row either: it reads only this instance's `fail` and `bonusSc`, so its award is
// the same for every card.
void vtl_Object_obj_stg0_card1_Destroy_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card1_Destroy_0", 1);
    SpellDeclaration_Destroy(self, other);
}
// Step searches the table by this card's object on every call. Card 1's row runs the bonus down
// while obj_test_sorro2 exists.
void vtl_Object_obj_stg0_card1_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card1_Step_0", 1);
    SpellDeclaration_Step(self, other, SpellDeclaration_Of(kObject_obj_stg0_card1));
}
// Draw uses the row only for the name sprite drawn at the instance's position.
void vtl_Object_obj_stg0_card1_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card1_Draw_0", 1);
    SpellDeclaration_Draw(self, other, SpellDeclaration_Of(kObject_obj_stg0_card1));
}

// Cards 2 to 5 share card 1's Create and Destroy. Their rows differ only in attack object and name
// sprite, and all run the bonus down.
void vtl_Object_obj_stg0_card2_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card2_Create_0", 1);
    SpellDeclaration_Create(self, other);
}
void vtl_Object_obj_stg0_card2_Destroy_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card2_Destroy_0", 1);
    SpellDeclaration_Destroy(self, other);
}
// Card 2's bonus falls only while obj_test_sorro_sp3 exists.
void vtl_Object_obj_stg0_card2_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card2_Step_0", 1);
    SpellDeclaration_Step(self, other, SpellDeclaration_Of(kObject_obj_stg0_card2));
}
void vtl_Object_obj_stg0_card2_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card2_Draw_0", 1);
    SpellDeclaration_Draw(self, other, SpellDeclaration_Of(kObject_obj_stg0_card2));
}

void vtl_Object_obj_stg0_card3_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card3_Create_0", 1);
    SpellDeclaration_Create(self, other);
}
void vtl_Object_obj_stg0_card3_Destroy_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card3_Destroy_0", 1);
    SpellDeclaration_Destroy(self, other);
}
// Card 3's bonus falls only while obj_test_sorro_sp1 exists.
void vtl_Object_obj_stg0_card3_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card3_Step_0", 1);
    SpellDeclaration_Step(self, other, SpellDeclaration_Of(kObject_obj_stg0_card3));
}
void vtl_Object_obj_stg0_card3_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card3_Draw_0", 1);
    SpellDeclaration_Draw(self, other, SpellDeclaration_Of(kObject_obj_stg0_card3));
}

void vtl_Object_obj_stg0_card4_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card4_Create_0", 1);
    SpellDeclaration_Create(self, other);
}
void vtl_Object_obj_stg0_card4_Destroy_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card4_Destroy_0", 1);
    SpellDeclaration_Destroy(self, other);
}
// Card 4's bonus falls only while obj_test_sorro_sp2 exists.
void vtl_Object_obj_stg0_card4_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card4_Step_0", 1);
    SpellDeclaration_Step(self, other, SpellDeclaration_Of(kObject_obj_stg0_card4));
}
void vtl_Object_obj_stg0_card4_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card4_Draw_0", 1);
    SpellDeclaration_Draw(self, other, SpellDeclaration_Of(kObject_obj_stg0_card4));
}

void vtl_Object_obj_stg0_card5_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card5_Create_0", 1);
    SpellDeclaration_Create(self, other);
}
void vtl_Object_obj_stg0_card5_Destroy_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card5_Destroy_0", 1);
    SpellDeclaration_Destroy(self, other);
}
// Card 5's bonus falls only while obj_test_sorro_sp4 exists.
void vtl_Object_obj_stg0_card5_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card5_Step_0", 1);
    SpellDeclaration_Step(self, other, SpellDeclaration_Of(kObject_obj_stg0_card5));
}
void vtl_Object_obj_stg0_card5_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card5_Draw_0", 1);
    SpellDeclaration_Draw(self, other, SpellDeclaration_Of(kObject_obj_stg0_card5));
}

// Card 6's row has runsDown false. Its bonus stays at the full value for as long as
// obj_test_sorro_survival runs, unless a bomb or a death zeroes it.
void vtl_Object_obj_stg0_card6_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card6_Create_0", 1);
    SpellDeclaration_Create(self, other);
}
void vtl_Object_obj_stg0_card6_Destroy_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card6_Destroy_0", 1);
    SpellDeclaration_Destroy(self, other);
}
// The Step still matters for card 6: it is what zeroes the bonus and sets `fail` on a bomb or a
// death.
void vtl_Object_obj_stg0_card6_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card6_Step_0", 1);
    SpellDeclaration_Step(self, other, SpellDeclaration_Of(kObject_obj_stg0_card6));
}
void vtl_Object_obj_stg0_card6_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card6_Draw_0", 1);
    SpellDeclaration_Draw(self, other, SpellDeclaration_Of(kObject_obj_stg0_card6));
}

// Card 7 also keeps its full bonus unless it fails. Its row is also the one any unknown object
// falls back to.
void vtl_Object_obj_stg0_card7_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card7_Create_0", 1);
    SpellDeclaration_Create(self, other);
}
void vtl_Object_obj_stg0_card7_Destroy_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card7_Destroy_0", 1);
    SpellDeclaration_Destroy(self, other);
}
// Card 7's fail check runs only while obj_test_sorro_last exists.
void vtl_Object_obj_stg0_card7_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card7_Step_0", 1);
    SpellDeclaration_Step(self, other, SpellDeclaration_Of(kObject_obj_stg0_card7));
}
// Card 7 draws name sprite spell_nam7.
void vtl_Object_obj_stg0_card7_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stg0_card7_Draw_0", 1);
    SpellDeclaration_Draw(self, other, SpellDeclaration_Of(kObject_obj_stg0_card7));
}
