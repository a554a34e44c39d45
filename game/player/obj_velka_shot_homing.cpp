// obj_velka_shot_homing: the homing shot of shot type B. Every step it turns straight at the
// nearest enemy (up when there has been none) and flies at 16; in its End Step a shot over a
// target scores 10, bursts one amulet particle and ends.
#include "player/Player_ShotHit.h"

using namespace game;

namespace {
constexpr float kSpeed = 16;
}

void vtl_Object_obj_velka_shot_homing_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_shot_homing_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 1);
    self->SetDirection(90);
}

void vtl_Object_obj_velka_shot_homing_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_shot_homing_Step_0", 1);
    if (GamePaused()) return;
    Shot_TurnToNearestEnemy(self, other);
    self->SetSpeed(kSpeed);
    self->SetImageAngle(self->direction);
}

void vtl_Object_obj_velka_shot_homing_Step_2(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_shot_homing_Step_2", 1);
    Shot_EndStep(self, other, kGlobal_partAmu);
}

void vtl_Object_obj_velka_shot_homing_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_shot_homing_Other_0", 1);
    Shot_OutsideRoom(self, other);
}
