// obj_value_control: once a step, after the collisions, runs the multiplier timer down (held full
// during the stage dialogue and screen transitions, at half rate during a boss attack), lets an
// empty timer sink the multiplier back towards 1, keeps both in bounds and pays one bomb extend
// per step for a score threshold passed.
#include "Game_Code.h"

#include <algorithm>

using namespace game;

namespace {

constexpr double kTimerFull = 300;
constexpr double kMultiplierMax = 10;
constexpr int32_t kExtends = 6;
constexpr double kBombsMax = 10;

bool Exists(CInstance* self, CInstance* other, int32_t object) {
    return IsTrue(Builtin(self, other, CallSlot::instance_exists, object));
}

void RunTimer(CInstance* self, CInstance* other) {
    if (Exists(self, other, kObject_dialogue_parent) || Exists(self, other, kObject_transition_parent)) {
        SetGlobal(kGlobal_multTimer, kTimerFull);
    } else if (Above(Global(kGlobal_multTimer), 0)) {
        const double rate = Exists(self, other, kObject_boss_parent) ? 0.25 : 0.5;
        SetGlobal(kGlobal_multTimer, GlobalNumber(kGlobal_multTimer) - rate);
    } else {
        if (Above(Global(kGlobal_multiplier), 1)) {
            SetGlobal(kGlobal_multiplier, GlobalNumber(kGlobal_multiplier) - 0.005);
        } else {
            SetGlobal(kGlobal_multiplier, 1);
        }
        SetGlobal(kGlobal_multTimer, 0);
    }
}

void KeepBounds() {
    if (Above(Global(kGlobal_multiplier), kMultiplierMax)) SetGlobal(kGlobal_multiplier, kMultiplierMax);
    if (Below(Global(kGlobal_multiplier), 1)) SetGlobal(kGlobal_multiplier, 1);
    if (Above(Global(kGlobal_multTimer), kTimerFull)) SetGlobal(kGlobal_multTimer, kTimerFull);
    if (Below(Global(kGlobal_multTimer), 0)) SetGlobal(kGlobal_multTimer, 0);
}

void PayExtend(CInstance* self, CInstance* other) {
    const Local next = Script(vtl_Script_checkExtends, self, other);
    const int32_t n = RValue_TruncateInt32(next.real());
    // The table's closing 0 keeps this read in range once all six are paid.
    const Local threshold = GlobalAt(kGlobal_extend, n);
    if (!AtLeast(BuiltinVariable(self, "score"), threshold.real()) || !Below(next, kExtends)) return;
    if (Below(Global(kGlobal_bombs), kBombsMax)) {
        SetGlobal(kGlobal_bombs, GlobalNumber(kGlobal_bombs) + 1);
        Script(vtl_Script_sfx_play, self, other, kSound_sfx_bombget);
    }
    SetGlobalAt(kGlobal_extendFlag, n, 1);
}

} // namespace

void vtl_Object_obj_value_control_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_value_control_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 1);
}

void vtl_Object_obj_value_control_Step_2(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_value_control_Step_2", 1);
    if (GamePaused()) return;
    RunTimer(self, other);
    frame.SetLine(20);
    KeepBounds();
    frame.SetLine(30);
    PayExtend(self, other);
}
