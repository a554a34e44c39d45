// obj_pauseControl: opens the pause menu when the pause key (control[8]) is pressed on the
// keyboard or on gamepad 0, unless a screen transition is running; then freezes the game until
// the menu has closed.
#include "Game_Code.h"
#include "control/Game_Freeze.h"

using namespace game;

void vtl_Object_obj_pauseControl_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_pauseControl_Create_0", 1);
    (void)other;
    Freeze_ControllerCreate(self);
}

void vtl_Object_obj_pauseControl_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_pauseControl_Step_1", 1);
    if (GamePaused()) {
        Freeze_ResumeWhenMenuClosed(self, other);
        return;
    }
    const Local key = GlobalAt(kGlobal_control, 8);
    const bool pressed = IsTrue(Builtin(self, other, CallSlot::keyboard_check_pressed, key)) ||
                         IsTrue(Builtin(self, other, CallSlot::gamepad_button_check_pressed, 0, key));
    if (!pressed) return;
    if (!IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_control_parent))) return;
    if (IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_transition_parent))) return;
    frame.SetLine(5);
    SetGlobal(kGlobal_pause, 1);
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_pause);
    Freeze_OpenMenu(self, other, kObject_obj_menu_pause);
}
