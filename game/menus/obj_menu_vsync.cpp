// obj_menu_vsync: the option choice menu for vertical sync on or off (`vsync`).
#include "Game_Code.h"
#include "menus/Menu_Choice.h"

using namespace game;

namespace {

// "Vsync On" is row 0 but holds 1, and "Vsync Off" is row 1 but holds 0; the number, not the row,
// is the setting.
const ChoiceEntry kMenuVsyncEntries[] = {
    {"Vsync On", 1},
    {"Vsync Off", 0},
};
// With a single value per row, `kGlobal_vsync` is named twice and the flag stays false. The 2 must
// equal the number of rows.
const ChoiceMenu kMenuVsyncMenu = {kFont_ft_hud2, kGlobal_vsync, kMenuVsyncEntries, 2, kGlobal_vsync, false};

} // namespace

void vtl_Object_obj_menu_vsync_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_vsync_Create_0", 1);
    SetSelf(self, kSelf_menuPos, 0);
    SetSelf(self, kSelf_timer, 0);
}

void vtl_Object_obj_menu_vsync_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_vsync_Step_0", 1);
    ChoiceMenu_Step(self, other, kMenuVsyncMenu);
}

void vtl_Object_obj_menu_vsync_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_vsync_Draw_0", 1);
    ChoiceMenu_Draw(self, other, kMenuVsyncMenu);
}
