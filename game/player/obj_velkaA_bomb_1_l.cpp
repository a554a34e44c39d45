// obj_velkaA_bomb_1_l: a missile of the shot-type A bomb that curls clockwise (-6 a step).
#include "player/Player_BombA.h"

using namespace game;

void vtl_Object_obj_velkaA_bomb_1_l_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_bomb_1_l_Create_0", 1);
    (void)other;
    BombA_MissileCreate(self);
}

void vtl_Object_obj_velkaA_bomb_1_l_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_bomb_1_l_Step_0", 1);
    BombA_MissileStep(self, other, -6);
}
