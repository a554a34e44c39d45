// obj_velkaA_bomb_control: the spawner of the shot-type A bomb. On its first unpaused step it
// releases eight missiles from where it stands, a clockwise and a counterclockwise one in each of
// the four main directions; it ends once no clockwise missile is left.
#include "player/Player_ShotHit.h"

using namespace game;

namespace {

struct Missile {
    int32_t object;
    double direction;
};
constexpr Missile kMissiles[8] = {{kObject_obj_velkaA_bomb_1_l, 0},   {kObject_obj_velkaA_bomb_1_r, 0},
                                  {kObject_obj_velkaA_bomb_1_l, 90},  {kObject_obj_velkaA_bomb_1_r, 90},
                                  {kObject_obj_velkaA_bomb_1_l, 180}, {kObject_obj_velkaA_bomb_1_r, 180},
                                  {kObject_obj_velkaA_bomb_1_l, 270}, {kObject_obj_velkaA_bomb_1_r, 270}};

} // namespace

void vtl_Object_obj_velkaA_bomb_control_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_bomb_control_Create_0", 1);
    (void)other;
    Shot_CreateTimed(self);
}

void vtl_Object_obj_velkaA_bomb_control_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_bomb_control_Step_0", 1);
    if (GamePaused()) return;
    if (Equals(Shot_Tick(self), 1)) {
        for (const Missile& missile : kMissiles)
            Shot_Launch(self, other, missile.object, self->x, self->y, missile.direction, 1);
    }
    if (!IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_obj_velkaA_bomb_1_l))) Shot_End(self, other);
}
