// obj_velka_shot: the main shot of shot types A and B. It flies as the shot pattern launched it;
// in its End Step (after the targets' collisions have counted it) a shot over a target scores 10,
// bursts one amulet particle and ends.
#include "player/Player_ShotHit.h"

using namespace game;

void vtl_Object_obj_velka_shot_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_shot_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 1);
}

void vtl_Object_obj_velka_shot_Step_2(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_shot_Step_2", 1);
    Shot_EndStep(self, other, kGlobal_partAmu);
}

void vtl_Object_obj_velka_shot_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_shot_Other_0", 1);
    Shot_OutsideRoom(self, other);
}
