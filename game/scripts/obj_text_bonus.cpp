// obj_text_bonus: "MULTIPLIER UP!" and the bonus over the graze box when its gauge pays out;
// yellow for the top bonus of 2, green otherwise. It stays where it was made for 121 steps.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "scripts/Floating_Text.h"

using namespace game;

void vtl_Object_obj_text_bonus_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_bonus_Create_0", 1);
    (void)other;
    FloatingText_Create(self, false);
}

void vtl_Object_obj_text_bonus_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_bonus_Step_0", 1);
    (void)other;
    FloatingText_Step(self);
}

void vtl_Object_obj_text_bonus_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_bonus_Draw_0", 1);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_point);
    Builtin(self, other, CallSlot::draw_set_halign, 1);
    const double timer = FloatingText_Timer(self);
    if (Below(timer, 122)) {
        const Local bonus = FloatingText_Number(self);
        Builtin(self, other, CallSlot::draw_set_colour, Equals(bonus, 2) ? kColourYellow : kColourLime);
        Script(vtl_Script_draw_text_outline, self, other, self->x, self->y, "MULTIPLIER UP!", 0);
        Script(vtl_Script_draw_text_outline, self, other, self->x, Local(self->y) + Local(14.0),
               Local("BONUS ") + Builtin(self, other, CallSlot::string, bonus), 0);
    }
    if (Equals(timer, 121)) Builtin(self, other, CallSlot::instance_destroy);
}
