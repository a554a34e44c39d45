// obj_gameOverControl: when the run is over (`lives` -1, or the stage script has ended) opens the
// game-over menu, silently, and freezes the game until the menu has closed. The test repeats on
// every running step, so the menu comes back as long as the condition holds.
#include "Game_Code.h"
#include "control/Game_Freeze.h"

using namespace game;

void vtl_Object_obj_gameOverControl_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_gameOverControl_Create_0", 1);
    (void)other;
    Freeze_ControllerCreate(self);
}

void vtl_Object_obj_gameOverControl_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_gameOverControl_Step_1", 1);
    if (GamePaused()) {
        Freeze_ResumeWhenMenuClosed(self, other);
        return;
    }
    const bool over = Equals(BuiltinVariable(self, "lives"), -1) || Equals(Global(kGlobal_scriptEnd), 1);
    if (!over || !IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_control_parent))) return;
    frame.SetLine(3);
    SetGlobal(kGlobal_pause, 1);
    Freeze_OpenMenu(self, other, kObject_obj_menu_gameOver);
}
