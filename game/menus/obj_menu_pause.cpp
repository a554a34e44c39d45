// obj_menu_pause: the pause menu over the frozen game room. "Unpause", "Retry" (through the
// confirmation popup), "Return to Title" and, while a run is recorded, "Save to Replay"; R
// restarts the stage from any entry. The menu ends the pause by setting `menuPause` to 0; the
// pause controller then thaws the game at its next Begin Step.
#include "Game_Code.h"
#include "menus/Menu_Keys.h"
#include "menus/Menu_Overlay.h"

using namespace game;

namespace {

const char* const kEntryTexts[4] = {"Unpause", "Retry", "Return to Title", "Save to Replay"};

// The entries of the current mode: four while recording, three while a replay plays, none for
// any other mode.
int EntryCount() {
    if (EqualsText(Global(kGlobal_mode), "write")) return 4;
    if (EqualsText(Global(kGlobal_mode), "read")) return 3;
    return 0;
}

void MenuPauseConfirm(CInstance* self, CInstance* other) {
    PlaySelect(self, other);
    if (Equals(Self(self, kSelf_menuPos), 0)) {
        SetGlobal(kGlobal_menuPause, 0);
        Builtin(self, other, CallSlot::instance_destroy);
    }
    if (Equals(Self(self, kSelf_menuPos), 1)) OpenPopup(self, other, kObject_obj_popup_retry);
    if (Equals(Self(self, kSelf_menuPos), 2)) {
        // The menu stays on screen while the game runs under it until the room changes.
        SetGlobal(kGlobal_menuPause, 0);
        CreateAt(self, other, 0, 0, kObject_obj_transition_menu);
        DestroyMenuMusic(self, other);
    }
    if (Equals(Self(self, kSelf_menuPos), 3) && EqualsText(Global(kGlobal_mode), "write")) {
        OpenPopup(self, other, kObject_obj_popup_replaySave);
    }
}

} // namespace

void vtl_Object_obj_menu_pause_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_pause_Create_0", 1);
    SetSelf(self, kSelf_menuPos, 0);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_pausable, 0);
    SetGlobal(kGlobal_menuPause, 1);
}

void vtl_Object_obj_menu_pause_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_pause_Step_0", 1);
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    frame.SetLine(2);
    const int count = EntryCount();
    if (count > 0) MenuMove(self, other, kSelf_menuPos, count);
    // Once a choice has started a screen transition the menu takes no other: a second one would
    // start a second transition.
    frame.SetLine(3);
    if (KeyReleased(self, other, kKeyConfirm) && !TransitionRunning(self, other)) MenuPauseConfirm(self, other);
    frame.SetLine(4);
    if (KeyReleased(self, other, kKeyRestart) && !TransitionRunning(self, other)) {
        SetGlobal(kGlobal_menuPause, 0);
        CreateAt(self, other, 0, 0, kObject_obj_transition_next);
        DestroyMenuMusic(self, other);
        Builtin(self, other, CallSlot::instance_destroy);
    }
}

void vtl_Object_obj_menu_pause_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_pause_Draw_0", 1);
    MenuOverlay_DrawFrame(self, other);
    frame.SetLine(6);
    MenuOverlay_DrawEntries(self, other, kEntryTexts, EqualsText(Global(kGlobal_mode), "write") ? 4 : 3);
}
