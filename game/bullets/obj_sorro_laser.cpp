// obj_sorro_laser: the familiars' straight laser, without sparks.
#include "Game_Code.h"
#include "bullets/Straight_Laser.h"

using namespace game;

namespace {
// Without sparks TestBeam skips the colour lookup and the effect call; the player hit and the
// graze are tested as for the other lasers.
const LaserKind kSorroLaserKind{.turn = 0, .sparks = false, .additive = true};
} // namespace

void vtl_Object_obj_sorro_laser_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_laser_Create_0", 1);
    StraightLaser_Create(self, other);
}

// With turn 0 the beam keeps the direction its maker gave it, unless other code changes it.
void vtl_Object_obj_sorro_laser_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_laser_Step_0", 1);
    StraightLaser_Step(self, other, kSorroLaserKind);
}

void vtl_Object_obj_sorro_laser_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_laser_Draw_0", 1);
    StraightLaser_Draw(self, other, kSorroLaserKind);
}
