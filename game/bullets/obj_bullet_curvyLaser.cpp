// obj_bullet_curvyLaser: a laser-shaped bullet whose bomb cancel leaves no item.
#include "Game_Code.h"
#include "bullets/Bullet_Object.h"

using namespace game;

namespace {
// Fields left out here keep BulletKind's defaults, so a changed default reaches this bullet as
// well. Those that are named must stay in the order BulletKind declares them, as designated
// initializers require.
const BulletKind kBulletCurvyLaserKind{.bombLeavesItem = false, .draw = BulletDraw::Plain};
} // namespace

void vtl_Object_obj_bullet_curvyLaser_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_curvyLaser_Create_0", 1);
    Bullet_Create(self, other);
}

// Step_1 is GameMaker's Begin Step event, which runs ahead of the Step_0 events in each frame.
void vtl_Object_obj_bullet_curvyLaser_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_curvyLaser_Step_1", 1);
    Bullet_BeginStep(self, other);
}

void vtl_Object_obj_bullet_curvyLaser_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_curvyLaser_Step_0", 1);
    Bullet_Step(self, other, kBulletCurvyLaserKind);
}

// Takes the same constant as Step_0, so one edit to the kind reaches both.
void vtl_Object_obj_bullet_curvyLaser_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_curvyLaser_Draw_0", 1);
    Bullet_Draw(self, other, kBulletCurvyLaserKind);
}
