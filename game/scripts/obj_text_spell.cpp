// obj_text_spell: the result of a spell card at the top of the field, fading in over 30 steps and
// out over the last 30 of its 150: the bonus under "Get Spell Card Bonus!!", or "Bonus Failed..."
// for none. It sets the alignments back to top left after drawing.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "scripts/Floating_Text.h"

using namespace game;

void vtl_Object_obj_text_spell_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_spell_Create_0", 1);
    (void)other;
    FloatingText_Create(self, false);
}

void vtl_Object_obj_text_spell_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_spell_Step_0", 1);
    (void)other;
    FloatingText_Step(self);
}

void vtl_Object_obj_text_spell_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_text_spell_Draw_0", 1);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_spellbonus_text);
    Builtin(self, other, CallSlot::draw_set_halign, 1);
    Builtin(self, other, CallSlot::draw_set_valign, 1);
    const Local timer = Value(Self(self, kSelf_timer));
    // Fading in, shown (the alpha above 1 draws opaque), fading out: one phase draws.
    const Local alpha = Below(timer, 30) ? timer / Local(30.0) : (Local(150.0) - timer) / Local(30.0);
    const Local bonus = FloatingText_Number(self);
    if (Equals(bonus, 0)) {
        Script(vtl_Script_draw_text_outline_color, self, other, self->x, self->y, "Bonus Failed...", 0, kColourWhite,
               kColourWhite, kColourWhite, kColourWhite, alpha);
    } else {
        Builtin(self, other, CallSlot::draw_set_font, kFont_ft_spellbonus_text);
        Script(vtl_Script_draw_text_outline_color, self, other, self->x, self->y, "Get Spell Card Bonus!!", 0,
               kColourWhite, kColourAqua, kColourAqua, kColourWhite, alpha);
        Builtin(self, other, CallSlot::draw_set_font, kFont_ft_spellbonus_num);
        Script(vtl_Script_draw_text_outline_color, self, other, self->x, Local(self->y) + Local(20.0),
               Local("+") + Builtin(self, other, CallSlot::string, bonus), 0, kColourWhite, kColourWhite, kColourWhite,
               kColourWhite, alpha);
    }
    if (Equals(timer, 150)) Builtin(self, other, CallSlot::instance_destroy);
    Builtin(self, other, CallSlot::draw_set_halign, 0);
    Builtin(self, other, CallSlot::draw_set_valign, 0);
}
