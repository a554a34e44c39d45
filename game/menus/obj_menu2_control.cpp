// obj_menu2_control: the controller of rm_menu2. A replay chosen on the title (`mode` "read")
// gets its information page; anything else sets up a new game, starting with the difficulty.
#include "Game_Code.h"
#include "menus/Menu_Keys.h"

using namespace game;

void vtl_Object_obj_menu2_control_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu2_control_Create_0", 1);
    if (EqualsText(Global(kGlobal_mode), "read")) {
        CreateAt(self, other, 0, 0, kObject_obj_replay_show);
    } else {
        CreateAt(self, other, 480, 280, kObject_obj_menu_difficulty_new);
    }
}
