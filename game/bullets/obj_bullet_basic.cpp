// obj_bullet_basic: the generic enemy bullet; its fidget spinner spins with the stars, and an
// spr_bullet_sorro sprite draws additively at 0.7 of its alpha.
#include "Game_Code.h"
#include "bullets/Bullet_Object.h"

using namespace game;

namespace {
const BulletKind kBulletBasicKind{.fidgetSpins = true, .draw = BulletDraw::Factor, .drawFactor = 0.7};
} // namespace

void vtl_Object_obj_bullet_basic_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_basic_Create_0", 1);
    Bullet_Create(self, other);
}

void vtl_Object_obj_bullet_basic_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_basic_Step_1", 1);
    Bullet_BeginStep(self, other);
}

void vtl_Object_obj_bullet_basic_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_basic_Step_0", 1);
    Bullet_Step(self, other, kBulletBasicKind);
}

void vtl_Object_obj_bullet_basic_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_basic_Draw_0", 1);
    Bullet_Draw(self, other, kBulletBasicKind);
}
