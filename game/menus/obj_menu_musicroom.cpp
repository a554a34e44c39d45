// obj_menu_musicroom: the music room's track player (child of music_parent). It counts its steps
// and plays nothing.
#include "Game_Code.h"

using namespace game;

void vtl_Object_obj_menu_musicroom_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_musicroom_Create_0", 1);
    SetSelf(self, kSelf_timer, 0);
}

void vtl_Object_obj_menu_musicroom_Destroy_0(CInstance* /*self*/, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_musicroom_Destroy_0", 1);
}

void vtl_Object_obj_menu_musicroom_Step_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_musicroom_Step_0", 1);
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
}
