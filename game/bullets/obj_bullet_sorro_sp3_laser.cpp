// obj_bullet_sorro_sp3_laser: the third spell card's laser that turns clockwise, 2 degrees a step, while it
// warns.
#include "Game_Code.h"
#include "bullets/Straight_Laser.h"

using namespace game;

namespace {
// Angles grow counter-clockwise in GameMaker, so the minus sign gives the clockwise turn. Without
// additive the beam is drawn in the normal blend mode at its full image_alpha.
const LaserKind kBulletSorroSp3LaserKind{.turn = -2, .sparks = true, .additive = false};
} // namespace

void vtl_Object_obj_bullet_sorro_sp3_laser_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_sp3_laser_Create_0", 1);
    StraightLaser_Create(self, other);
}

// A laserTime of 90 turns the laser in the steps that count 89 down to 61: 29 turns, 58 degrees in
// all.
void vtl_Object_obj_bullet_sorro_sp3_laser_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_sp3_laser_Step_0", 1);
    StraightLaser_Step(self, other, kBulletSorroSp3LaserKind);
}

void vtl_Object_obj_bullet_sorro_sp3_laser_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_sp3_laser_Draw_0", 1);
    StraightLaser_Draw(self, other, kBulletSorroSp3LaserKind);
}
