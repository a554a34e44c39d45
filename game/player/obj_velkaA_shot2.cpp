// obj_velkaA_shot2: the orbs' arrow of shot type A at full power. It turns its picture along its
// path; in its End Step a shot over a target scores 10, bursts one arrow particle and ends.
#include "player/Player_ShotHit.h"

using namespace game;

void vtl_Object_obj_velkaA_shot2_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_shot2_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 1);
}

void vtl_Object_obj_velkaA_shot2_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_shot2_Step_0", 1);
    (void)other;
    if (GamePaused()) return;
    self->SetImageAngle(self->direction);
}

void vtl_Object_obj_velkaA_shot2_Step_2(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_shot2_Step_2", 1);
    Shot_EndStep(self, other, kGlobal_partArrow);
}

void vtl_Object_obj_velkaA_shot2_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_shot2_Other_0", 1);
    Shot_OutsideRoom(self, other);
}
