/*
 * Stops the motion of pausable instances and gives it back later. Opening the menu sets menuPause
 * and parks six built-in variables of each such instance in its own prev_ variables. Once
 * menuPause is 0 while pause is still 1, the resume clears pause and writes them back.
 */
#include "control/Game_Freeze.h"

namespace game {

namespace {

// The six built-in variables the freeze parks, each with its `prev_` variable, in the order the
// freeze parks, zeroes and restores them.
struct Parked {
    const char* variable;
    InstanceSlot saved;
};
constexpr Parked kParked[] = {
    {"image_speed", kSelf_prev_image_speed}, {"vspeed", kSelf_prev_vspeed},
    {"hspeed", kSelf_prev_hspeed},           {"gravity", kSelf_prev_gravity},
    {"path_speed", kSelf_prev_path_speed},   {"timeline_speed", kSelf_prev_timeline_speed},
};

// GameMaker's `all`, which makes a with block visit every active instance.
constexpr int32_t kAllInstances = -3;

bool Pausable(CInstance* instance) {
    return IsTrue(Self(instance, kSelf_pausable));
}

} // namespace

// Must not run twice without a restore between: the second pass would park the zeroes of the first
// and the motion would be lost.
void Freeze_All(CInstance* self, CInstance* other) {
    for (WithBlock with(self, other, kAllInstances); with.Running(); with.Next()) {
        if (!Pausable(self)) continue;
        for (const Parked& parked : kParked) SetSelf(self, parked.saved, BuiltinVariable(self, parked.variable));
        for (const Parked& parked : kParked) SetBuiltinVariable(self, parked.variable, Local(0.0));
    }
}

void Freeze_Restore(CInstance* self, CInstance* other) {
    for (WithBlock with(self, other, kAllInstances); with.Running(); with.Next()) {
        if (!Pausable(self)) continue;
        for (const Parked& parked : kParked) {
            const RValue& saved = Self(self, parked.saved);
            if (IsUndefined(saved)) {
                // Made while the game was paused: it has no motion to go back to.
                Builtin(self, other, CallSlot::instance_destroy);
                continue;
            }
            SetBuiltinVariable(self, parked.variable, Value(saved));
        }
    }
}

void Freeze_ResumeWhenMenuClosed(CInstance* self, CInstance* other) {
    if (Equals(Global(kGlobal_menuPause), 0) && Equals(Global(kGlobal_pause), 1)) {
        SetGlobal(kGlobal_pause, 0);
        Freeze_Restore(self, other);
    }
}

void Freeze_OpenMenu(CInstance* self, CInstance* other, int32_t menuObject) {
    // Made before the freeze, so Freeze_All visits the menu too and stops it if it is pausable.
    Builtin(self, other, CallSlot::instance_create, 196, 256, menuObject);
    SetGlobal(kGlobal_menuPause, 1);
    Freeze_All(self, other);
}

void Freeze_ControllerCreate(CInstance* self) {
    // Keeps the controller itself out of both the freeze and the restore.
    SetSelf(self, kSelf_pausable, 0);
    SetGlobal(kGlobal_pause, 0);
}

} // namespace game
