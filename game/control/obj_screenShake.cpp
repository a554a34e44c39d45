// obj_screenShake: serves a `screenShake` request by jolting view 0 by up to 5 pixels each way
// (its corner and its size move together), then lets the view settle back one pixel a step. It
// runs while paused too.
#include "Game_Code.h"

#include "builtins/Builtin_Direct_Math.h"

using namespace game;

namespace {

// One axis of view 0: its position and the size that moves with it.
struct ViewAxis {
    const char* position;
    const char* size;
    InstanceSlot jolt;
};
// The vertical axis is jolted and settled first.
constexpr ViewAxis kAxes[] = {{"view_yview", "view_hview", kSelf_amounty1},
                              {"view_xview", "view_wview", kSelf_amountx1}};

void MoveAxis(CInstance* self, const ViewAxis& axis, double by) {
    SetBuiltinVariableAt(self, axis.position, 0, BuiltinVariableAt(self, axis.position, 0) + Local(by));
    SetBuiltinVariableAt(self, axis.size, 0, BuiltinVariableAt(self, axis.size, 0) + Local(by));
}

} // namespace

void vtl_Object_obj_screenShake_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_screenShake_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 0);
}

void vtl_Object_obj_screenShake_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_screenShake_Step_0", 1);
    if (Equals(Global(kGlobal_screenShake), 1)) {
        for (const ViewAxis& axis : kAxes) {
            SetSelf(self, axis.jolt, Builtin(self, other, CallSlot::round, Direct_random_range(-5, 5)));
        }
        for (const ViewAxis& axis : kAxes) MoveAxis(self, axis, SelfNumber(self, axis.jolt));
        SetGlobal(kGlobal_screenShake, 0);
        return;
    }
    for (const ViewAxis& axis : kAxes) {
        const Local position = BuiltinVariableAt(self, axis.position, 0);
        if (Above(position, 0)) {
            MoveAxis(self, axis, -1);
        } else if (Below(position, 0)) {
            MoveAxis(self, axis, 1);
        }
    }
}
