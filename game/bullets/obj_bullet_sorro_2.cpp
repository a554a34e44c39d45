// obj_bullet_sorro_2: a turning boss bullet keeping station at phase 120 around its anchor.
#include "Game_Code.h"
#include "bullets/Bullet_Object.h"

using namespace game;

namespace {
// The phase is in degrees, a third of a turn on from the 0 of obj_bullet_sorro_1. Draw mode and
// factor match that object, so the two look alike if they share a sprite.
const BulletKind kBulletSorro2Kind{.stationPhase = 120, .draw = BulletDraw::Factor, .drawFactor = 0.5};
} // namespace

void vtl_Object_obj_bullet_sorro_2_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_2_Create_0", 1);
    Bullet_Create(self, other);
}

void vtl_Object_obj_bullet_sorro_2_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_2_Step_1", 1);
    Bullet_BeginStep(self, other);
}

// The phase is fixed for the object: each instance passes the same constant, so another station
// needs another kind and not a variable set on the bullet.
void vtl_Object_obj_bullet_sorro_2_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_2_Step_0", 1);
    Bullet_Step(self, other, kBulletSorro2Kind);
}

void vtl_Object_obj_bullet_sorro_2_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_2_Draw_0", 1);
    Bullet_Draw(self, other, kBulletSorro2Kind);
}
