// obj_menu_resol: the option choice menu for the window size, stored as `resoH` then `resoW`.
#include "Game_Code.h"
#include "menus/Menu_Choice.h"

using namespace game;

namespace {

// Each row holds the height first and the width second, the reverse of its label: "800x600" is
// 600, then 800.
const ChoiceEntry kMenuResolEntries[] = {
    {"640x480", 480, 640},
    {"800x600", 600, 800},
    {"960x720", 720, 960},
    {"1280x960", 960, 1280},
};
// The two globals follow the order of the row's numbers, `resoH` for the first and `resoW` for the
// second; swapping only one side would exchange height and width. The flag is true here, where
// rows carry a second value.
const ChoiceMenu kMenuResolMenu = {kFont_ft_hud2, kGlobal_resoH, kMenuResolEntries, 4, kGlobal_resoW, true};

} // namespace

void vtl_Object_obj_menu_resol_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_resol_Create_0", 1);
    SetSelf(self, kSelf_menuPos, 0);
    SetSelf(self, kSelf_timer, 0);
}

void vtl_Object_obj_menu_resol_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_resol_Step_0", 1);
    ChoiceMenu_Step(self, other, kMenuResolMenu);
}

void vtl_Object_obj_menu_resol_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_resol_Draw_0", 1);
    ChoiceMenu_Draw(self, other, kMenuResolMenu);
}
