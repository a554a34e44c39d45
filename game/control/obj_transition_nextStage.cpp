// obj_transition_nextStage: the stage-to-stage transition inside the game room. Its surface is
// cleared through every step (nothing of it shows); at its 31st step it removes the stage's
// objects and starts a new loading screen, and then stays until the room ends.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "control/Transition_Surface.h"

using namespace game;

void vtl_Object_obj_transition_nextStage_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_nextStage_Create_0", 1);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_pausable, 0);
    Transition_StopBossMusic(self, other);
    TransitionRectangle_Reset(self);
    TransitionSurface_Make(self, other, true);
}

// The count and the rectangle advance before the drawing, so the surface is drawn with this step's
// values. A lost surface is only remade, and drawing into it resumes at the next step.
void vtl_Object_obj_transition_nextStage_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_nextStage_Step_0", 1);
    Transition_Count(self);
    TransitionRectangle_Grow(self);
    frame.SetLine(3);
    if (TransitionSurface_Exists(self, other)) {
        Builtin(self, other, CallSlot::surface_set_target, Self(self, kSelf_surf));
        Builtin(self, other, CallSlot::draw_set_blend_mode, 0);
        Builtin(self, other, CallSlot::draw_sprite, kSprite_spr_loading, 0, 0, 0);
        // Mode 3 covers both rectangles below: the black one up to the growing corner, then the
        // white one over the full 640 by 480. Blend mode and target are shared drawing state, so
        // both are put back before the branch ends.
        Builtin(self, other, CallSlot::draw_set_blend_mode, 3);
        Builtin(self, other, CallSlot::draw_set_colour, kColourBlack);
        Builtin(self, other, CallSlot::draw_rectangle, 0, 0, TransitionRectangle(self, 0), TransitionRectangle(self, 1),
                0);
        Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
        Builtin(self, other, CallSlot::draw_rectangle, 0, 0, 640, 480, 0);
        Builtin(self, other, CallSlot::draw_set_blend_mode, 0);
        Builtin(self, other, CallSlot::surface_reset_target);
    } else {
        TransitionSurface_Make(self, other, true);
    }
    // The instance lives on and keeps counting past 31, so the test is for equality: an at-least
    // test would clear the stage and start another loading screen on every later step.
    if (Equals(Self(self, kSelf_timer), 31)) {
        frame.SetLine(20);
        // A with-block on a parent object also visits the instances of its children, and
        // instance_destroy acts on the one visited.
        for (WithBlock with(self, other, kObject_stage_parent); with.Running(); with.Next()) {
            Builtin(self, other, CallSlot::instance_destroy);
        }
        // Created after the loop, so `self` is the transition again and nothing the new screen
        // creates can be caught by the removal above.
        Builtin(self, other, CallSlot::instance_create, self->x, self->y, kObject_obj_transition);
    }
}

void vtl_Object_obj_transition_nextStage_Other_5(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_nextStage_Other_5", 1);
    TransitionSurface_Free(self, other);
}

void vtl_Object_obj_transition_nextStage_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_nextStage_Draw_0", 1);
    TransitionSurface_Draw(self, other);
}
