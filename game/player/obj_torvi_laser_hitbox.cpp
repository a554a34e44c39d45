// obj_torvi_laser_hitbox: the invisible marker a beam leaves on what it crosses; it ends at its
// own first unpaused step.
#include "player/Player_ShotHit.h"

using namespace game;

void vtl_Object_obj_torvi_laser_hitbox_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_torvi_laser_hitbox_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 1);
}

void vtl_Object_obj_torvi_laser_hitbox_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_torvi_laser_hitbox_Step_0", 1);
    Shot_OutsideRoom(self, other);
}
