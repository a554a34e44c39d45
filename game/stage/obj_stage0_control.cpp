// obj_stage0_control: the stage-0 script. Counting unpaused steps from -1, it shows the title card
// on its first step and opens the dialogue on its 181st; the boss fight then runs on its own
// objects. A run whose stage is not 0 has no script here and is ended at once.
#include "Game_Code.h"

using namespace game;

namespace {

constexpr double kTitleStep = 0;
constexpr double kDialogueStep = 180;

} // namespace

void vtl_Object_obj_stage0_control_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_control_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 1);
    SetSelf(self, kSelf_timer, -1);
}

void vtl_Object_obj_stage0_control_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_control_Step_0", 1);
    if (GamePaused()) return;
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    if (Equals(Self(self, kSelf_timer), kTitleStep)) {
        Builtin(self, other, CallSlot::instance_create, 320, 192, kObject_obj_stage0_intro);
    }
    frame.SetLine(3);
    if (Equals(Self(self, kSelf_timer), kDialogueStep)) {
        Builtin(self, other, CallSlot::instance_create, 232, 96, kObject_obj_stage0_dialogue);
    }
    frame.SetLine(4);
    if (!Equals(Global(kGlobal_stage), 0)) SetGlobal(kGlobal_scriptEnd, 1);
}
