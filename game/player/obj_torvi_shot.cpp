// obj_torvi_shot: the second character's plain shot. Its Step (before it moves) tests for a target;
// one over an enemy or a hittable familiar scores 10, bursts one amulet particle and ends. Nothing
// takes damage from it.
#include "player/Player_ShotHit.h"

using namespace game;

void vtl_Object_obj_torvi_shot_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_torvi_shot_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 1);
}

void vtl_Object_obj_torvi_shot_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_torvi_shot_Step_0", 1);
    if (GamePaused()) return;
    Shot_HitRule(self, other, kGlobal_partAmu);
}

void vtl_Object_obj_torvi_shot_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_torvi_shot_Other_0", 1);
    Shot_OutsideRoom(self, other);
}
