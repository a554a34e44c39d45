// obj_popup_replaySave: "Replay Save", opened by the pause and game-over menus while a run is
// recorded. Enter with a name writes the run to <working directory><name>.rpy through
// replay_save, resumes the game and fades back to the title; the popup then takes no more keys,
// so one confirmation saves once. Escape closes it and gives the menu back with the run still
// being recorded.
#include "Game_Code.h"
#include "menus/Menu_Keys.h"
#include "menus/Menu_Popup.h"

using namespace game;

namespace {

constexpr const char kPopupReplaySaveHelp[] =
    "Please enter the name of the#replay file, excluding the file#extension.#Press Enter when you're "
    "finished.#Press Escape to quit.";

void Save(CInstance* self, CInstance* other) {
    SetGlobal(kGlobal_replayCurrent,
              BuiltinVariable(self, "working_directory") + Value(Self(self, kSelf_str)) + Local(".rpy"));
    SetGlobal(kGlobal_mode, "write");
    Builtin(self, other, CallSlot::instance_activate_object, Self(self, kSelf_menuId));
    const int32_t opener = RValue_TruncateInt32(SelfNumber(self, kSelf_menuId));
    for (WithBlock with(self, other, opener); with.Running(); with.Next()) {
        Builtin(self, other, CallSlot::instance_destroy);
    }
    for (WithBlock with(self, other, kObject_obj_control_replay); with.Running(); with.Next()) {
        Script(vtl_Script_replay_save, self, other, Global(kGlobal_header), Global(kGlobal_repSave));
    }
    SetGlobal(kGlobal_menuPause, 0);
    CreateAt(self, other, 0, 0, kObject_obj_transition_menu);
    DestroyMenuMusic(self, other);
    SetSelf(self, kSelf_closeFlag, kPopupHandedOver);
}

} // namespace

void vtl_Object_obj_popup_replaySave_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_popup_replaySave_Create_0", 1);
    SetSelf(self, kSelf_pausable, 0);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_str, "");
    SetSelf(self, kSelf_errorFlag, 0);
    SetSelf(self, kSelf_closeFlag, 0);
    SetSelf(self, kSelf_lastKey, 0);
}

void vtl_Object_obj_popup_replaySave_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_popup_replaySave_Step_0", 1);
    Popup_Opening(self, other);
    frame.SetLine(2);
    if (Popup_IsOpen(self)) {
        const double key = TextEntry_Step(self, other, 0);
        if (Equals(key, kKeyEscape)) Popup_Close(self, other);
        if (Equals(key, kKeyEnter) && Above(Builtin(self, other, CallSlot::string_length, Self(self, kSelf_str)), 0)) {
            Save(self, other);
        }
    }
    frame.SetLine(3);
    // Cancelling leaves `mode` alone: the paused run goes on being recorded.
    Popup_Closing(self, other, nullptr);
}

void vtl_Object_obj_popup_replaySave_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_popup_replaySave_Draw_0", 1);
    Popup_DrawTextBox(self, other, "Replay Save", kPopupReplaySaveHelp, "Error: File name invalid");
}
