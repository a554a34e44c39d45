// obj_popup_retry: "Retry Game?", opened by the pause menu's "Retry". It hides its opener (the
// instance in `menuId`) while open, grows and shrinks over ten steps, and reads the shot key as
// yes (the stage restarts through obj_transition_next) and the bomb key as no.
//
// `closeFlag` is 1 while closing after a yes and 2 after a no: a yes ends the run being played,
// so the restarted run is recorded (`mode` "write"); a no leaves `mode` as it was, so a replay
// being watched plays on from where it was paused.
#include "Game_Code.h"
#include "menus/Menu_Keys.h"
#include "menus/Menu_Popup.h"

using namespace game;

namespace {

constexpr double kClosingAfterYes = 1;
constexpr double kClosingAfterNo = 2;

void Answer(CInstance* self, CInstance* other) {
    if (ControlReleased(self, other, 4)) {
        SetGlobal(kGlobal_menuPause, 0);
        CreateAt(self, other, 0, 0, kObject_obj_transition_next);
        DestroyMenuMusic(self, other);
        SetSelf(self, kSelf_closeFlag, kClosingAfterYes);
        Builtin(self, other, CallSlot::instance_activate_object, Self(self, kSelf_menuId));
    }
    if (ControlReleased(self, other, 5)) {
        // Released together with the shot key, the yes stands.
        if (Equals(Self(self, kSelf_closeFlag), 0)) SetSelf(self, kSelf_closeFlag, kClosingAfterNo);
        Builtin(self, other, CallSlot::instance_activate_object, Self(self, kSelf_menuId));
    }
}

} // namespace

void vtl_Object_obj_popup_retry_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_popup_retry_Create_0", 1);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_closeFlag, 0);
    SetSelf(self, kSelf_pausable, 0);
}

void vtl_Object_obj_popup_retry_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_popup_retry_Step_0", 1);
    Popup_Opening(self, other);
    frame.SetLine(2);
    if (Popup_IsOpen(self)) Answer(self, other);
    frame.SetLine(3);
    if (AtLeast(Self(self, kSelf_closeFlag), kClosingAfterYes)) {
        SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) - 1);
        if (Equals(Self(self, kSelf_timer), 0)) {
            if (Equals(Self(self, kSelf_closeFlag), kClosingAfterYes)) SetGlobal(kGlobal_mode, "write");
            Builtin(self, other, CallSlot::instance_destroy);
        }
    }
}

void vtl_Object_obj_popup_retry_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_popup_retry_Draw_0", 1);
    if (!Popup_DrawBox(self, other, "Retry Game?")) return;
    frame.SetLine(2);
    Builtin(self, other, CallSlot::draw_set_halign, 0);
    Builtin(self, other, CallSlot::draw_text, 200, 160, "Are you sure?##Press SHOT for Yes#Press BOMB for No");
}
