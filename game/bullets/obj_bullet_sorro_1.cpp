// obj_bullet_sorro_1: a turning boss bullet keeping station at phase 0 around its anchor.
#include "Game_Code.h"
#include "bullets/Bullet_Object.h"

using namespace game;

namespace {
// Differs from the kind of obj_bullet_sorro_2 in stationPhase alone, so a change to the look of
// one usually belongs in both. The phase is written out although it is 0, because leaving it out
// would hand the choice to BulletKind's default.
const BulletKind kBulletSorro1Kind{.stationPhase = 0, .draw = BulletDraw::Factor, .drawFactor = 0.5};
} // namespace

void vtl_Object_obj_bullet_sorro_1_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_1_Create_0", 1);
    Bullet_Create(self, other);
}

void vtl_Object_obj_bullet_sorro_1_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_1_Step_1", 1);
    Bullet_BeginStep(self, other);
}

// Bullet_Step receives the phase through the kind, as Create and Begin Step are given none.
void vtl_Object_obj_bullet_sorro_1_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_1_Step_0", 1);
    Bullet_Step(self, other, kBulletSorro1Kind);
}

void vtl_Object_obj_bullet_sorro_1_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_1_Draw_0", 1);
    Bullet_Draw(self, other, kBulletSorro1Kind);
}
