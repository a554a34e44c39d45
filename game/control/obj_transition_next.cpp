// obj_transition_next: wipes the loading picture in from the top-left corner over 30 steps, then
// goes to the game room at its 31st step, whose own loading screen starts with the same picture.
// Every step it redraws the picture part of each obj_transition_next instance.
#include "Game_Code.h"
#include "control/Transition_Surface.h"

using namespace game;

// Makes a room-sized surface and points drawing at it just long enough to empty it. The timer and
// the rectangle are reset here because the first Step already advances both.
void vtl_Object_obj_transition_next_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_next_Create_0", 1);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_pausable, 0);
    TransitionRectangle_Reset(self);
    SetSelf(self, kSelf_surf,
            Builtin(self, other, CallSlot::surface_create, BuiltinVariable(self, "room_width"),
                    BuiltinVariable(self, "room_height")));
    Builtin(self, other, CallSlot::surface_set_target, Self(self, kSelf_surf));
    // A new GameMaker surface may hold leftover pixels, so it is cleared to alpha 0; the part the
    // picture has not reached then stays see-through.
    Builtin(self, other, CallSlot::draw_clear_alpha, 0, 0);
    Transition_StopBossMusic(self, other);
    Builtin(self, other, CallSlot::surface_reset_target);
}

void vtl_Object_obj_transition_next_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_next_Step_0", 1);
    Transition_Count(self);
    TransitionRectangle_Grow(self);
    frame.SetLine(3);
    // Inside the block `self` is the instance visited, while the count and the growth above belong
    // to the calling instance alone.
    for (WithBlock with(self, other, kObject_obj_transition_next); with.Running(); with.Next()) {
        // GameMaker can drop a surface at any time. A remade one misses this step's picture, but
        // the next step draws the whole part from the corner again, so the wipe catches up.
        if (!TransitionSurface_Exists(self, other)) {
            TransitionSurface_Make(self, other, true);
            continue;
        }
        Builtin(self, other, CallSlot::surface_set_target, Self(self, kSelf_surf));
        Builtin(self, other, CallSlot::draw_set_blend_mode, 0);
        Builtin(self, other, CallSlot::draw_sprite_part, kSprite_spr_loading, 0, 0, 0, TransitionRectangle(self, 0),
                TransitionRectangle(self, 1), 0, 0);
        Builtin(self, other, CallSlot::draw_set_blend_mode, 0);
        Builtin(self, other, CallSlot::surface_reset_target);
    }
    if (Equals(Self(self, kSelf_timer), 31)) Builtin(self, other, CallSlot::room_goto, kRoom_rm_game);
}

// Room End: a surface is not released along with its instance, so it has to be freed here.
void vtl_Object_obj_transition_next_Other_5(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_next_Other_5", 1);
    TransitionSurface_Free(self, other);
}

void vtl_Object_obj_transition_next_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_next_Draw_0", 1);
    TransitionSurface_Draw(self, other);
}
