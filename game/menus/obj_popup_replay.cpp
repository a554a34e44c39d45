// obj_popup_replay: "Replay Load", opened by the title menu's "Replay". The player types the
// file's name; Enter plays <working directory><name>.rpy on the replay page of rm_menu2, Escape
// closes the popup and gives the title menu back. A name that is empty or names no file shows
// the error line and the popup stays open.
#include "Game_Code.h"
#include "menus/Menu_Popup.h"

using namespace game;

namespace {

constexpr const char kPopupReplayHelp[] =
    "Please enter the name of the#replay file, excluding the file#extension.#Press Enter when you're "
    "finished.#Press Escape to quit.";

Local ReplayPath(CInstance* self) {
    return BuiltinVariable(self, "working_directory") + Value(Self(self, kSelf_str)) + Local(".rpy");
}

void Load(CInstance* self, CInstance* other) {
    const Local path = ReplayPath(self);
    const bool named = Above(Builtin(self, other, CallSlot::string_length, Self(self, kSelf_str)), 0);
    if (!named || !IsTrue(Builtin(self, other, CallSlot::file_exists, path))) {
        SetSelf(self, kSelf_errorFlag, 1);
        return;
    }
    SetSelf(self, kSelf_errorFlag, 0);
    SetGlobal(kGlobal_replayCurrent, path);
    SetGlobal(kGlobal_mode, "read");
    Builtin(self, other, CallSlot::instance_activate_object, Self(self, kSelf_menuId));
    const int32_t opener = RValue_TruncateInt32(SelfNumber(self, kSelf_menuId));
    for (WithBlock with(self, other, opener); with.Running(); with.Next()) {
        Builtin(self, other, CallSlot::instance_destroy);
    }
    Builtin(self, other, CallSlot::room_goto, kRoom_rm_menu2);
    SetSelf(self, kSelf_closeFlag, kPopupHandedOver);
}

} // namespace

void vtl_Object_obj_popup_replay_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_popup_replay_Create_0", 1);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_str, "");
    SetSelf(self, kSelf_errorFlag, 0);
    SetSelf(self, kSelf_closeFlag, 0);
    SetSelf(self, kSelf_lastKey, 0);
}

void vtl_Object_obj_popup_replay_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_popup_replay_Step_0", 1);
    Popup_Opening(self, other);
    frame.SetLine(2);
    if (Popup_IsOpen(self)) {
        const double key = TextEntry_Step(self, other, 0);
        if (Equals(key, kKeyEscape)) Popup_Close(self, other);
        if (Equals(key, kKeyEnter)) Load(self, other);
    }
    frame.SetLine(3);
    Popup_Closing(self, other, "read");
}

void vtl_Object_obj_popup_replay_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_popup_replay_Draw_0", 1);
    Popup_DrawTextBox(self, other, "Replay Load", kPopupReplayHelp, "Error: File name invalid");
}
