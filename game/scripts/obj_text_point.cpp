// obj_text_point: the points of a collected item, rising; yellow when the item gave its full
// value (the value of a point item at the current multiplier), white otherwise. The flag is
// `image_xscale`, set to 0 on the first step for a full value.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "scripts/Floating_Text.h"

using namespace game;

void vtl_Object_obj_text_point_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_point_Create_0", 1);
    (void)other;
    FloatingText_Create(self, true);
}

void vtl_Object_obj_text_point_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_point_Step_0", 1);
    (void)other;
    if (!FloatingText_Step(self)) return;
    const double fullValue =
        std::floor(Number(Value(Global(kGlobal_value)) * Value(Global(kGlobal_multiplier)) / Local(10.0))) * 10;
    if (Equals(FloatingText_Number(self), fullValue) && Equals(FloatingText_Timer(self), 1)) self->SetImageXScale(0);
}

void vtl_Object_obj_text_point_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_point_Draw_0", 1);
    const bool full = Equals(static_cast<double>(self->image_xscale), 0);
    FloatingText_DrawRisingNumber(self, other, full ? kColourYellow : kColourWhite);
}
