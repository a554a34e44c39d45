// obj_bullet_looseLaser: a laser-shaped bullet: a plain bullet drawn additively.
#include "Game_Code.h"
#include "bullets/Bullet_Object.h"

using namespace game;

namespace {
// Only the draw mode is chosen here. Unlike obj_bullet_curvyLaser it does not set bombLeavesItem,
// so a bomb cancel follows BulletKind's default.
const BulletKind kBulletLooseLaserKind{.draw = BulletDraw::Additive};
} // namespace

void vtl_Object_obj_bullet_looseLaser_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_looseLaser_Create_0", 1);
    Bullet_Create(self, other);
}

// Bullet_BeginStep takes no kind, so nothing in the constant above can alter this part of the
// frame; a difference between bullet objects has to go through Step_0 or Draw_0.
void vtl_Object_obj_bullet_looseLaser_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_looseLaser_Step_1", 1);
    Bullet_BeginStep(self, other);
}

void vtl_Object_obj_bullet_looseLaser_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_looseLaser_Step_0", 1);
    Bullet_Step(self, other, kBulletLooseLaserKind);
}

void vtl_Object_obj_bullet_looseLaser_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_looseLaser_Draw_0", 1);
    Bullet_Draw(self, other, kBulletLooseLaserKind);
}
