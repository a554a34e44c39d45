// obj_menu_fs: the option choice menu for full screen on or off (`fs`).
#include "Game_Code.h"
#include "menus/Menu_Choice.h"

using namespace game;

namespace {

// Row order runs against the values: row 0 holds 1 and row 1 holds 0, so a cursor position cannot
// stand in for the value of `fs`.
const ChoiceEntry kMenuFsEntries[] = {
    {"Fullscreen On", 1},
    {"Fullscreen Off", 0},
};
// The 2 is written by hand and has to change with the rows above. A row has one value here, so
// `kGlobal_fs` fills both global places and the flag is false.
const ChoiceMenu kMenuFsMenu = {kFont_ft_hud2, kGlobal_fs, kMenuFsEntries, 2, kGlobal_fs, false};

} // namespace

void vtl_Object_obj_menu_fs_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_fs_Create_0", 1);
    SetSelf(self, kSelf_menuPos, 0);
    SetSelf(self, kSelf_timer, 0);
}

void vtl_Object_obj_menu_fs_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_fs_Step_0", 1);
    ChoiceMenu_Step(self, other, kMenuFsMenu);
}

void vtl_Object_obj_menu_fs_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_fs_Draw_0", 1);
    ChoiceMenu_Draw(self, other, kMenuFsMenu);
}
