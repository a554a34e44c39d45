// obj_transition_menu: fades white in over 15 steps (drawn by its sprite at `image_alpha`), then
// goes to the title room at its 16th step.
#include "Game_Code.h"
#include "control/Transition_Surface.h"

using namespace game;

void vtl_Object_obj_transition_menu_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_menu_Create_0", 1);
    SetSelf(self, kSelf_timer, 0);
    SetBuiltinVariable(self, "image_alpha", Local(0.0));
    SetSelf(self, kSelf_pausable, 0);
    Transition_StopBossMusic(self, other);
}

void vtl_Object_obj_transition_menu_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_menu_Step_0", 1);
    const double timer = Transition_Count(self);
    SetBuiltinVariable(self, "image_alpha", Local(timer / 15));
    if (Equals(Self(self, kSelf_timer), 16)) Builtin(self, other, CallSlot::room_goto, kRoom_rm_menu);
}
