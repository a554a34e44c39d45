// obj_menu_hitbox: the option choice menu for whether the player's hitbox is shown (`hitboxShow`).
#include "Game_Code.h"
#include "menus/Menu_Choice.h"

using namespace game;

namespace {

// The number beside each text is its value for `hitboxShow`, not its row: row 0 holds 1 and row 1
// holds 0.
const ChoiceEntry kMenuHitboxEntries[] = {
    {"Show Hitbox", 1},
    {"Don't Show Hitbox", 0},
};
// Step and Draw both pass this one constant, so input and picture work on the same rows; the count
// 2 must follow the table.
const ChoiceMenu kMenuHitboxMenu = {kFont_ft_hud2, kGlobal_hitboxShow, kMenuHitboxEntries, 2, kGlobal_hitboxShow,
                                    false};

} // namespace

void vtl_Object_obj_menu_hitbox_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_hitbox_Create_0", 1);
    // The cursor is put on row 0, "Show Hitbox", without reading `hitboxShow`.
    SetSelf(self, kSelf_menuPos, 0);
    SetSelf(self, kSelf_timer, 0);
}

void vtl_Object_obj_menu_hitbox_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_hitbox_Step_0", 1);
    ChoiceMenu_Step(self, other, kMenuHitboxMenu);
}

void vtl_Object_obj_menu_hitbox_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_hitbox_Draw_0", 1);
    ChoiceMenu_Draw(self, other, kMenuHitboxMenu);
}
