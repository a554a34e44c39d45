/*
 * Keeps a drawing surface and a growing rectangle in the calling instance's own variables, so each
 * transition has its own. The runner may drop a surface at any time, so drawing and freeing both
 * ask whether it still exists first. The rectangle must be reset before it is grown or read.
 */
#include "control/Transition_Surface.h"

namespace game {

bool TransitionSurface_Exists(CInstance* self, CInstance* other) {
    return IsTrue(Builtin(self, other, CallSlot::surface_exists, Self(self, kSelf_surf)));
}

void TransitionSurface_Make(CInstance* self, CInstance* other, bool clear) {
    // Overwrites the old handle without freeing it, so call this only when no surface is held.
    SetSelf(self, kSelf_surf,
            Builtin(self, other, CallSlot::surface_create, BuiltinVariable(self, "room_width"),
                    BuiltinVariable(self, "room_height")));
    if (!clear) return;
    Builtin(self, other, CallSlot::surface_set_target, Self(self, kSelf_surf));
    Builtin(self, other, CallSlot::draw_clear_alpha, 0, 0);
    // Without this, later drawing would keep going into the surface instead of the screen.
    Builtin(self, other, CallSlot::surface_reset_target);
}

void TransitionSurface_Free(CInstance* self, CInstance* other) {
    if (TransitionSurface_Exists(self, other)) Builtin(self, other, CallSlot::surface_free, Self(self, kSelf_surf));
}

bool TransitionSurface_Draw(CInstance* self, CInstance* other) {
    if (!TransitionSurface_Exists(self, other)) {
        TransitionSurface_Make(self, other, false);
        return false;
    }
    // Draw runs once for each visible view; this keeps the surface from being drawn again in the
    // others.
    if (!Equals(BuiltinVariable(self, "view_current"), 0)) return false;
    Builtin(self, other, CallSlot::draw_surface, Self(self, kSelf_surf), 0, 0);
    return true;
}

void TransitionRectangle_Reset(CInstance* self) {
    SetElementOf(Variable_Instance_Ref(self, kSelf_rectangle), 0, Local(0.0));
    SetElementOf(Variable_Instance_Ref(self, kSelf_rectangle), 1, Local(0.0));
}

void TransitionRectangle_Grow(CInstance* self) {
    RValue& rectangle = Variable_Instance_Ref(self, kSelf_rectangle);
    SetElementOf(rectangle, 0, ElementOf(rectangle, 0) + Local(24.0));
    SetElementOf(rectangle, 1, ElementOf(rectangle, 1) + Local(16.0));
}

// Element 0 grows by 24 and element 1 by 16, so ten steps after a reset they hold 240 and 160.
Local TransitionRectangle(CInstance* self, int32_t corner) {
    return ElementOf(Variable_Instance_Ref(self, kSelf_rectangle), corner);
}

void Transition_StopBossMusic(CInstance* self, CInstance* other) {
    for (WithBlock with(self, other, kObject_obj_sorro_music); with.Running(); with.Next()) {
        Builtin(self, other, CallSlot::audio_stop_all);
        Builtin(self, other, CallSlot::instance_destroy);
    }
}

double Transition_Count(CInstance* self) {
    const double timer = SelfNumber(self, kSelf_timer) + 1;
    SetSelf(self, kSelf_timer, timer);
    return timer;
}

} // namespace game
