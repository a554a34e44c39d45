// obj_velka_shot_orb: the orb shot of shot type A. It passes through its targets: its Step scores
// 10 for every step it starts over one, and it ends only on leaving the room.
#include "player/Player_ShotHit.h"

using namespace game;

void vtl_Object_obj_velka_shot_orb_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_shot_orb_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 1);
}

void vtl_Object_obj_velka_shot_orb_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_shot_orb_Step_0", 1);
    Shot_PassThroughStep(self, other);
}

void vtl_Object_obj_velka_shot_orb_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_shot_orb_Other_0", 1);
    Shot_OutsideRoom(self, other);
}
