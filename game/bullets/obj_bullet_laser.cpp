// obj_bullet_laser: the plain straight laser (nothing in the game fires it).
#include "Game_Code.h"
#include "bullets/Straight_Laser.h"

using namespace game;

namespace {
// These values equal LaserKind's own defaults; written out, they hold even if a default changes.
// With turn 0, StraightLaser_Step leaves the direction alone.
const LaserKind kBulletLaserKind{.turn = 0, .sparks = true, .additive = true};
} // namespace

void vtl_Object_obj_bullet_laser_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_laser_Create_0", 1);
    StraightLaser_Create(self, other);
}

void vtl_Object_obj_bullet_laser_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_laser_Step_0", 1);
    StraightLaser_Step(self, other, kBulletLaserKind);
}

// Additive drawing takes 0.75 of image_alpha: after ten fade steps from 1 the alpha is 0.5 and the
// beam is drawn at 0.375.
void vtl_Object_obj_bullet_laser_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_laser_Draw_0", 1);
    StraightLaser_Draw(self, other, kBulletLaserKind);
}
