// obj_menu_gameOver: the menu that ends a run. While recording: "Continue" (main game only),
// "Save to Replay" (only a score whose last digit is 0, that is a run never continued), "Return
// to Title" and "Retry"; while a replay plays only the last two. R restarts from any entry. A Z
// held when the menu opens is not taken until it has been let go.
#include "Game_Code.h"
#include "input/Input_Builtins.h"
#include "menus/Menu_Keys.h"
#include "menus/Menu_Overlay.h"

#include <cmath>

using namespace game;

namespace {

const char* const kRecordingTexts[4] = {"Continue", "Save to Replay", "Return to Title", "Retry"};
const char* const kReplayTexts[2] = {"Return to Title", "Retry"};

bool Reading() {
    return EqualsText(Global(kGlobal_mode), "read");
}
bool Writing() {
    return EqualsText(Global(kGlobal_mode), "write");
}

// Leaves the menu for a new start of the game room.
void Restart(CInstance* self, CInstance* other, double lives) {
    SetGlobal(kGlobal_menuPause, 0);
    CreateAt(self, other, 0, 0, kObject_obj_transition_next);
    SetBuiltinVariable(self, "lives", Local(lives));
    DestroyMenuMusic(self, other);
    Builtin(self, other, CallSlot::instance_destroy);
}

// The run goes on: a full stock, and the count of continues kept in the score's last digit. A
// player in its death sequence comes back hidden-respawned 50 steps after the game resumes.
void Continue(CInstance* self, CInstance* other) {
    SetBuiltinVariable(self, "lives", Local(8.0));
    SetGlobal(kGlobal_bombs, 3);
    SetGlobal(kGlobal_pwr, 128);
    const Local score = BuiltinVariable(self, "score");
    const Local tens = Local(std::floor(score.real() / 10) * 10);
    SetBuiltinVariable(self, "score", score - tens + Local(1.0));
    SetGlobal(kGlobal_multiplier, 1);
    for (WithBlock with(self, other, kObject_obj_death_control); with.Running(); with.Next()) {
        SetBuiltinVariable(self, "visible", Local(0.0));
        SetSelf(self, kSelf_timer, 60);
    }
    SetGlobal(kGlobal_menuPause, 0);
    Builtin(self, other, CallSlot::instance_destroy);
}

void MenuGameOverConfirm(CInstance* self, CInstance* other) {
    PlaySelect(self, other);
    const RValue& pos = Self(self, kSelf_menuPos);
    if ((Reading() && Equals(pos, 0)) || (Writing() && Equals(pos, 2))) {
        // The menu stays until the room changes.
        SetGlobal(kGlobal_menuPause, 0);
        SetBuiltinVariable(self, "lives", Local(0.0));
        CreateAt(self, other, 0, 0, kObject_obj_transition_menu);
        DestroyMenuMusic(self, other);
    }
    if ((Reading() && Equals(Self(self, kSelf_menuPos), 1)) || (Writing() && Equals(Self(self, kSelf_menuPos), 3))) {
        Restart(self, other, 0);
    }
    if (Equals(Self(self, kSelf_menuPos), 1) && Writing()) {
        const double score = BuiltinVariable(self, "score").real();
        if (Equals(score, std::floor(score / 10) * 10)) {
            OpenPopup(self, other, kObject_obj_popup_replaySave);
            SetBuiltinVariable(self, "lives", Local(0.0));
        } else {
            PlayRefused(self, other);
        }
    }
    if (Equals(Self(self, kSelf_menuPos), 0) && Writing()) {
        // Only the main game can be continued; every game the menus start is a practice run.
        if (Equals(Global(kGlobal_gameMode), 0)) {
            Continue(self, other);
        } else {
            PlayRefused(self, other);
        }
    }
}

} // namespace

void vtl_Object_obj_menu_gameOver_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_gameOver_Create_0", 1);
    SetSelf(self, kSelf_menuPos, 0);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_pausable, 0);
    SetGlobal(kGlobal_scriptEnd, 1);
    SetGlobal(kGlobal_menuPause, 1);
    SetSelf(self, kSelf_alreadyPressed, Direct_keyboard_check(90) != 0 ? 1 : 0);
    frame.SetLine(7);
    for (WithBlock with(self, other, kObject_obj_pauseControl); with.Running(); with.Next()) {
        Builtin(self, other, CallSlot::instance_destroy);
    }
}

void vtl_Object_obj_menu_gameOver_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_gameOver_Step_0", 1);
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    frame.SetLine(2);
    MenuMove(self, other, kSelf_menuPos, Reading() ? 2 : 4);
    // Once a choice has started a screen transition the menu takes no other.
    frame.SetLine(3);
    if (KeyReleased(self, other, kKeyConfirm) && Equals(Self(self, kSelf_alreadyPressed), 0) &&
        !TransitionRunning(self, other)) {
        MenuGameOverConfirm(self, other);
    }
    frame.SetLine(4);
    if (KeyReleased(self, other, kKeyRestart) && !TransitionRunning(self, other)) Restart(self, other, -2);
    frame.SetLine(5);
    if (Direct_keyboard_check(90) == 0) SetSelf(self, kSelf_alreadyPressed, 0);
}

void vtl_Object_obj_menu_gameOver_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_gameOver_Draw_0", 1);
    MenuOverlay_DrawFrame(self, other);
    frame.SetLine(6);
    if (Writing()) {
        MenuOverlay_DrawEntries(self, other, kRecordingTexts, 4);
    } else {
        MenuOverlay_DrawEntries(self, other, kReplayTexts, 2);
    }
}
