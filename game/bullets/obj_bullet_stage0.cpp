// obj_bullet_stage0: a stage bullet that wobbles along its path and is always drawn at scale 1.
#include "Game_Code.h"
#include "bullets/Bullet_Object.h"

using namespace game;

namespace {
// The wobble and the draw mode are separate choices: dropping one leaves the other as it is.
// Fields not named take BulletKind's defaults.
const BulletKind kBulletStage0Kind{.wobble = true, .draw = BulletDraw::Unscaled};
} // namespace

void vtl_Object_obj_bullet_stage0_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_stage0_Create_0", 1);
    Bullet_Create(self, other);
}

void vtl_Object_obj_bullet_stage0_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_stage0_Step_1", 1);
    Bullet_BeginStep(self, other);
}

void vtl_Object_obj_bullet_stage0_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_stage0_Step_0", 1);
    Bullet_Step(self, other, kBulletStage0Kind);
}

// With the Unscaled mode the picture stays at scale 1, so a scale set on the instance does not
// show on screen.
void vtl_Object_obj_bullet_stage0_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_stage0_Draw_0", 1);
    Bullet_Draw(self, other, kBulletStage0Kind);
}
