// obj_popup_stageprac: "Stage Select", a popup for practising a stage or its boss. Rows are the
// stages (the third row is unlabelled and keeps `stage` and `gameMode` as they are), columns
// the stage run or the boss alone. The shot key starts the game room through
// obj_transition_next; the bomb key closes the popup and gives the opener back.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "menus/Menu_Keys.h"
#include "menus/Menu_Popup.h"

#include <cmath>

using namespace game;

namespace {

// These are `gameMode` values that the replay page names from its own table: 1 is "Practice Mode"
// and 3 "Boss Practice Mode", with 2 taken by "Extra Mode". Changing one here means changing it
// there too.
constexpr double kPracticeMode = 1;
constexpr double kBossPracticeMode = 3;

// Row n - 1 stands for stage n, so `menuPos` 1 with `menuPosX` 1 sets `stage` 2 and `gameMode` 3.
// Row 2 matches neither pass of the loop, yet the transition is still created.
void Choose(CInstance* self, CInstance* other) {
    const RValue& row = Self(self, kSelf_menuPos);
    const RValue& column = Self(self, kSelf_menuPosX);
    for (int stage = 1; stage <= 2; ++stage) {
        if (!Equals(row, stage - 1)) continue;
        if (Equals(column, 0)) {
            SetGlobal(kGlobal_stage, stage);
            SetGlobal(kGlobal_gameMode, kPracticeMode);
        }
        if (Equals(column, 1)) {
            SetGlobal(kGlobal_stage, stage);
            SetGlobal(kGlobal_gameMode, kBossPracticeMode);
        }
    }
    PlayScroll(self, other);
    SetSelf(self, kSelf_closeFlag, kPopupClosing);
    CreateAt(self, other, 0, 0, kObject_obj_transition_next);
}

// The key codes come from `control` on each call, so the popup follows the player's bindings; 3
// and 2 are the numbers of rows and columns.
void PopupStagepracReadKeys(CInstance* self, CInstance* other) {
    const double left = Number(GlobalAt(kGlobal_control, 0)), right = Number(GlobalAt(kGlobal_control, 1));
    const double up = Number(GlobalAt(kGlobal_control, 2)), down = Number(GlobalAt(kGlobal_control, 3));
    MenuMove(self, other, kSelf_menuPos, 3, up, down);
    MenuMove(self, other, kSelf_menuPosX, 2, left, right);
    if (ControlReleased(self, other, 4)) Choose(self, other);
    if (ControlReleased(self, other, 5)) Popup_Close(self, other);
}

} // namespace

void vtl_Object_obj_popup_stageprac_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_popup_stageprac_Create_0", 1);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_closeFlag, 0);
    SetSelf(self, kSelf_menuPos, 0);
    SetSelf(self, kSelf_menuPosX, 0);
    SetSelf(self, kSelf_orb, 0);
}

void vtl_Object_obj_popup_stageprac_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_popup_stageprac_Step_0", 1);
    // Counted outside the open check, so the marker also keeps turning while the popup opens and
    // closes.
    SetSelf(self, kSelf_orb, SelfNumber(self, kSelf_orb) + 1);
    Popup_Opening(self, other);
    frame.SetLine(3);
    if (Popup_IsOpen(self)) PopupStagepracReadKeys(self, other);
    frame.SetLine(4);
    // Runs after the keys are read, so a `closeFlag` set by this step's choice is already visible
    // here. A choice and a cancel both pass "write".
    Popup_Closing(self, other, "write");
}

void vtl_Object_obj_popup_stageprac_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_popup_stageprac_Draw_0", 1);
    if (!Popup_DrawBox(self, other, "Stage Select")) return;
    Builtin(self, other, CallSlot::draw_text, 200, 140,
            "Please select the stage/boss#you would like to play. #Press BOMB to cancel.");
    // Twelve degrees a step gives a full turn every 30 steps: `orb` 29 gives 348, 30 gives 0
    // again.
    const double angle = std::fmod(SelfNumber(self, kSelf_orb), 30.0) * 12;
    // The marker keeps the labels' spacing, 100 across and 20 down: row 1, column 1 puts it at
    // (309, 228), just left of "Boss 2".
    Builtin(self, other, CallSlot::draw_sprite_ext, kSprite_spr_velka_orb, 0,
            Local(209.0) + Local(100.0) * Value(Self(self, kSelf_menuPosX)),
            Local(208.0) + Local(20.0) * Value(Self(self, kSelf_menuPos)), 1, 1, angle, kColourWhite, 1);
    Builtin(self, other, CallSlot::draw_text, 220, 200, "Stage 1");
    Builtin(self, other, CallSlot::draw_text, 320, 200, "Boss 1");
    Builtin(self, other, CallSlot::draw_text, 220, 220, "Stage 2");
    Builtin(self, other, CallSlot::draw_text, 320, 220, "Boss 2");
}
