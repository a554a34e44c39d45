// obj_text_combo: a combo message that follows the player and adds its number to the point
// value once. Nothing in the game makes one.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "scripts/Floating_Text.h"

using namespace game;

void vtl_Object_obj_text_combo_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_combo_Create_0", 1);
    (void)other;
    FloatingText_Create(self, false);
}

// When FloatingText_Step reports false, the rest of the step is skipped: there is no following, no
// bonus and no removal on that step.
void vtl_Object_obj_text_combo_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_combo_Step_0", 1);
    if (!FloatingText_Step(self)) return;
    const double playerX = Number(ScopeVariable(kObject_player_parent, "x"));
    const double playerY = Number(ScopeVariable(kObject_player_parent, "y"));
    // The text is placed 64 pixels above the player on every step, so it tracks the player instead
    // of rising. For example, a player at (200, 400) puts it at (200, 336).
    self->SetPosition(static_cast<float>(playerX), static_cast<float>(playerY - 64));
    const double timer = FloatingText_Timer(self);
    const Local combo = FloatingText_Number(self);
    // This pays only on the step the timer reads 1, and only for a combo above 1. A combo of 3
    // raises a value of 50 to 53; a combo of 1 adds nothing.
    if (Equals(timer, 1) && Above(combo, 1)) SetGlobal(kGlobal_value, Value(Global(kGlobal_value)) + combo);
    if (Equals(timer, 120)) Builtin(self, other, CallSlot::instance_destroy);
}

void vtl_Object_obj_text_combo_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_combo_Draw_0", 1);
    // The font and alignment are set before the early return below, so they change even on draws
    // that show nothing.
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_point);
    Builtin(self, other, CallSlot::draw_set_halign, 1);
    if (!Below(FloatingText_Timer(self), 121)) return;
    Builtin(self, other, CallSlot::draw_set_colour, kColourRed);
    const Local combo = FloatingText_Number(self);
    // A combo of exactly 1 shows only "COMBO UP!", which matches the step adding nothing for it; a
    // combo of 3 shows "COMBO! +3".
    if (Equals(combo, 1)) {
        Script(vtl_Script_draw_text_outline, self, other, self->x, self->y, "COMBO UP!", 0);
    } else {
        Script(vtl_Script_draw_text_outline, self, other, self->x, self->y,
               Local("COMBO! +") + Builtin(self, other, CallSlot::string, combo), 0);
    }
}
