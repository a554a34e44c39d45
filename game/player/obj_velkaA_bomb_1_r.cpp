// obj_velkaA_bomb_1_r: a missile of the shot-type A bomb that curls counterclockwise (+6 a step).
#include "player/Player_BombA.h"

using namespace game;

void vtl_Object_obj_velkaA_bomb_1_r_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_bomb_1_r_Create_0", 1);
    (void)other;
    BombA_MissileCreate(self);
}

void vtl_Object_obj_velkaA_bomb_1_r_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_bomb_1_r_Step_0", 1);
    BombA_MissileStep(self, other, 6);
}
