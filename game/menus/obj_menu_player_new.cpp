// obj_menu_player_new: the player panel of rm_menu2, after the difficulty. One character (player
// choice 2); up or down swing the same panel out and back. Z fixes `playerChoice` 2 and, for a
// game begun by "Game Start" (game mode 0, or 2), starts it (stage 0, game mode 1) through
// obj_transition_next; after "Practice Start" (game mode 1) the panel stays. X goes back to the
// difficulty menu, also in the step whose Z started the game: that difficulty panel then stays
// until the transition changes the room.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "menus/Menu_Keys.h"
#include "menus/Menu_Panel.h"

using namespace game;

void vtl_Object_obj_menu_player_new_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_player_new_Create_0", 1);
    Panel_Create(self, kSelf_angTimer);
}

void vtl_Object_obj_menu_player_new_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_player_new_Step_0", 1);
    SetSelf(self, kSelf_angTimer, SelfNumber(self, kSelf_angTimer) + 1);
    frame.SetLine(2);
    Panel_Swing(self, other);
    frame.SetLine(3);
    if (Panel_AtRest(self)) {
        if (KeyReleased(self, other, kKeyUp)) {
            Panel_StartSwing(self, other, false);
        } else if (KeyReleased(self, other, kKeyDown)) {
            Panel_StartSwing(self, other, true);
        }
    }
    frame.SetLine(4);
    if (Panel_AtRest(self) && KeyReleased(self, other, kKeyConfirm)) {
        PlaySelect(self, other);
        SetGlobal(kGlobal_playerChoice, 2);
        if (Equals(Global(kGlobal_gameMode), 0) || Equals(Global(kGlobal_gameMode), 2)) {
            SetGlobal(kGlobal_stage, 0);
            SetGlobal(kGlobal_gameMode, 1);
            CreateAt(self, other, 0, 0, kObject_obj_transition_next);
            Builtin(self, other, CallSlot::instance_destroy);
        }
    }
    frame.SetLine(5);
    if (KeyReleased(self, other, kKeyBack)) {
        CreateAt(self, other, self->x, self->y, kObject_obj_menu_difficulty_new);
        Builtin(self, other, CallSlot::instance_destroy);
    }
}

void vtl_Object_obj_menu_player_new_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_player_new_Draw_0", 1);
    Panel_Draw(self, other, kSelf_angTimer);
    frame.SetLine(3);
    if (Panel_AtRest(self)) {
        const double x = self->x, y = self->y;
        Builtin(self, other, CallSlot::draw_set_colour, kColourBlack);
        Builtin(self, other, CallSlot::draw_set_font, kFont_ft_hud3);
        Script(vtl_Script_draw_text_outline, self, other, x, y - 24, "Velka", kColourWhite);
        Builtin(self, other, CallSlot::draw_set_font, kFont_ft_text);
        Builtin(self, other, CallSlot::draw_text_colour, x, y, "Needle Noodle Type", kColourWhite, kColourWhite,
                kColourWhite, kColourWhite, 1);
        Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
        Builtin(self, other, CallSlot::draw_text, x, y + 24, "High power, low speed");
    }
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
}
