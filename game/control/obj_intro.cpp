// obj_intro: the intro room's clock. Each instance (obj_globalize adds one every step) starts the
// fade to the title after its 90th step. Holding M, U, S and I together in any step switches the
// boss music to its other track for the rest of the run.
#include "Game_Code.h"

#include "input/Input_Builtins.h"

using namespace game;

namespace {
constexpr int32_t kMusicKeys[] = {'M', 'U', 'S', 'I'};
constexpr int kIntroFadeStep = 90;
} // namespace

void vtl_Object_obj_intro_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_intro_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_timer, 0);
}

void vtl_Object_obj_intro_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_intro_Step_0", 1);
    bool held = true;
    for (int32_t key : kMusicKeys) held = held && Direct_keyboard_check(key) != 0;
    if (held) SetGlobal(kGlobal_musicFlag, 1);
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    if (Equals(Self(self, kSelf_timer), kIntroFadeStep)) {
        Builtin(self, other, CallSlot::instance_create, 0, 0, kObject_obj_transition_menu);
    }
}
