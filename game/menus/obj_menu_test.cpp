// obj_menu_test: a replay starter for testing (no room places it). Outside debug mode it removes
// itself; it always points the current replay at "test.rpy". L plays that replay, S starts a
// recorded game; one transition per choice, so L and S released together start only the first.
#include "Game_Code.h"
#include "menus/Menu_Keys.h"

using namespace game;

void vtl_Object_obj_menu_test_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_test_Create_0", 1);
    if (Equals(Global(kGlobal_debugM), 0)) Builtin(self, other, CallSlot::instance_destroy);
    SetGlobal(kGlobal_replayCurrent, "test.rpy");
}

void vtl_Object_obj_menu_test_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_test_Step_0", 1);
    if (KeyReleased(self, other, 76) && !TransitionRunning(self, other)) {
        SetGlobal(kGlobal_mode, "read");
        CreateAt(self, other, 0, 0, kObject_obj_transition_next);
    }
    frame.SetLine(2);
    if (KeyReleased(self, other, 83) && !TransitionRunning(self, other)) {
        SetGlobal(kGlobal_mode, "write");
        CreateAt(self, other, 0, 0, kObject_obj_transition_next);
    }
}
