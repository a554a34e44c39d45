// obj_popup_replayName: "Replay Name Entry", opened by the options menu. Enter stores the typed
// name followed by one space in `repName` (the owner name of replays recorded afterwards),
// Escape keeps the old one; either way the popup closes and the options menu is active again.
#include "Game_Code.h"
#include "menus/Menu_Popup.h"

using namespace game;

namespace {

constexpr double kMaxLength = 31;
constexpr const char kPopupReplayNameHelp[] =
    "Please enter your username#to appear on your replays.#Press Enter when you're finished.#Press Escape to quit.";

} // namespace

void vtl_Object_obj_popup_replayName_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_popup_replayName_Create_0", 1);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_str, "");
    SetSelf(self, kSelf_errorFlag, 0);
    SetSelf(self, kSelf_closeFlag, 0);
    SetSelf(self, kSelf_lastKey, 0);
}

void vtl_Object_obj_popup_replayName_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_popup_replayName_Step_0", 1);
    Popup_Opening(self, other);
    frame.SetLine(2);
    if (Popup_IsOpen(self)) {
        const double key = TextEntry_Step(self, other, kMaxLength);
        if (Equals(key, kKeyEscape)) Popup_Close(self, other);
        if (Equals(key, kKeyEnter)) {
            SetGlobal(kGlobal_repName, Value(Self(self, kSelf_str)) + Local(" "));
            Popup_Close(self, other);
        }
    }
    frame.SetLine(3);
    Popup_Closing(self, other, "write");
}

void vtl_Object_obj_popup_replayName_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_popup_replayName_Draw_0", 1);
    Popup_DrawTextBox(self, other, "Replay Name Entry", kPopupReplayNameHelp, "Error: Name invalid");
}
