// obj_stage0_upscale: a stage bullet held at three times its size once it moves.
#include "Game_Code.h"
#include "bullets/Bullet_Object.h"

using namespace game;

namespace {
// Plain drawing is paired with upscale on purpose of size: the Unscaled mode of obj_bullet_stage0
// would draw the bullet at scale 1 and hide the enlargement.
const BulletKind kStage0UpscaleKind{.upscale = true, .draw = BulletDraw::Plain};
} // namespace

void vtl_Object_obj_stage0_upscale_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_upscale_Create_0", 1);
    Bullet_Create(self, other);
}

void vtl_Object_obj_stage0_upscale_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_upscale_Step_1", 1);
    Bullet_BeginStep(self, other);
}

// The kind has to be passed here as well as to Draw_0, since Create and Begin Step do not know
// that this bullet is upscaled.
void vtl_Object_obj_stage0_upscale_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_upscale_Step_0", 1);
    Bullet_Step(self, other, kStage0UpscaleKind);
}

void vtl_Object_obj_stage0_upscale_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_upscale_Draw_0", 1);
    Bullet_Draw(self, other, kStage0UpscaleKind);
}
