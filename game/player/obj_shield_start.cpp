// obj_shield_start: the start shield, created with every player; it lasts 120 steps, fading over the last 50.
#include "player/Player_Shield.h"

using namespace game;

namespace {
constexpr ShieldLife kShieldStartLife = {70, 120};
}

void vtl_Object_obj_shield_start_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_shield_start_Create_0", 1);
    (void)other;
    Shield_Create(self);
}

void vtl_Object_obj_shield_start_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_shield_start_Step_0", 1);
    Shield_Step(kShieldStartLife, self, other);
}
