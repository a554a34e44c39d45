// obj_bullet_sorro_sp3_laser_p: the third spell card's laser that turns counter-clockwise, 2 degrees a step,
// while it warns.
#include "Game_Code.h"
#include "bullets/Straight_Laser.h"

using namespace game;

namespace {
// Mirrors the kind of obj_bullet_sorro_sp3_laser: only the sign of turn differs, so the two should
// be changed together to keep their sweeps even.
const LaserKind kBulletSorroSp3LaserPKind{.turn = 2, .sparks = true, .additive = false};
} // namespace

void vtl_Object_obj_bullet_sorro_sp3_laser_p_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_sp3_laser_p_Create_0", 1);
    StraightLaser_Create(self, other);
}

// Started with the same direction and laserTime, the two lasers part by 4 degrees a step; from a
// laserTime of 90 they stand 116 degrees apart when the turning ends.
void vtl_Object_obj_bullet_sorro_sp3_laser_p_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_sp3_laser_p_Step_0", 1);
    StraightLaser_Step(self, other, kBulletSorroSp3LaserPKind);
}

void vtl_Object_obj_bullet_sorro_sp3_laser_p_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_sp3_laser_p_Draw_0", 1);
    StraightLaser_Draw(self, other, kBulletSorroSp3LaserPKind);
}
