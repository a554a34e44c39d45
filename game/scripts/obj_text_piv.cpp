// obj_text_piv: the point-item value gained from a power item at full power, rising in green.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "scripts/Floating_Text.h"

using namespace game;

void vtl_Object_obj_text_piv_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_piv_Create_0", 1);
    (void)other;
    FloatingText_Create(self, true);
}

void vtl_Object_obj_text_piv_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_piv_Step_0", 1);
    (void)other;
    FloatingText_Step(self);
}

void vtl_Object_obj_text_piv_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_piv_Draw_0", 1);
    FloatingText_DrawRisingNumber(self, other, kColourLime);
}
