// obj_shield_bomb: the bomb shield, created beside a bomb; it lasts 300 steps, fading over the last 50.
#include "player/Player_Shield.h"

using namespace game;

namespace {
constexpr ShieldLife kShieldBombLife = {250, 300};
}

void vtl_Object_obj_shield_bomb_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_shield_bomb_Create_0", 1);
    (void)other;
    Shield_Create(self);
}

void vtl_Object_obj_shield_bomb_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_shield_bomb_Step_0", 1);
    Shield_Step(kShieldBombLife, self, other);
}
