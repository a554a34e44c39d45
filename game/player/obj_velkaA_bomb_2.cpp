// obj_velkaA_bomb_2: an explosion of the shot-type A bomb. It flies on in the direction it was
// dropped, 0.1 faster each step, fades over its steps 56 to 59 and ends on its 60th; in its End
// Step (after the targets' collisions have counted it) one over an enemy bursts a particle and
// ends. Familiars neither stop nor count it.
#include "player/Player_ShotHit.h"

#include "builtins/Builtin_Action.h"

using namespace game;

namespace {
constexpr double kVelkaABomb2Life = 60;
constexpr double kFadeAfter = 55;
} // namespace

void vtl_Object_obj_velkaA_bomb_2_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_bomb_2_Create_0", 1);
    (void)other;
    Shot_CreateTimed(self);
}

void vtl_Object_obj_velkaA_bomb_2_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_bomb_2_Step_0", 1);
    if (GamePaused()) return;
    self->SetImageAngle(self->direction);
    self->SetSpeed(static_cast<float>(static_cast<double>(self->speed) + 0.1));
    const double timer = Shot_Tick(self);
    if (Equals(timer, kVelkaABomb2Life)) Shot_End(self, other);
    if (Above(timer, kFadeAfter)) self->image_alpha = static_cast<float>(static_cast<double>(self->image_alpha) - 0.2);
}

void vtl_Object_obj_velkaA_bomb_2_Step_2(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_bomb_2_Step_2", 1);
    if (GamePaused()) return;
    if (!Shot_Meets(self, other, kObject_enemy_parent)) return;
    Shot_Particles(self, other, kGlobal_partBombA, 1);
    Shot_End(self, other);
}

void vtl_Object_obj_velkaA_bomb_2_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaA_bomb_2_Other_0", 1);
    (void)other;
    if (GamePaused()) return;
    Direct_action_kill_object(self);
}
