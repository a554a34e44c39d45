// obj_bullet_sorro_sp3: the bubble bullet of the third spell card, a plain bullet the card finds by its
// object.
#include "Game_Code.h"
#include "bullets/Bullet_Object.h"

using namespace game;

namespace {
// Draws with the same mode and factor as obj_bullet_basic but does not ask for fidgetSpins, which
// stays at BulletKind's default.
const BulletKind kBulletSorroSp3Kind{.draw = BulletDraw::Factor, .drawFactor = 0.7};
} // namespace

// The behaviour is the shared one, yet the object must stay separate: merged into
// obj_bullet_basic, its bullets could no longer be picked out by object.
void vtl_Object_obj_bullet_sorro_sp3_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_sp3_Create_0", 1);
    Bullet_Create(self, other);
}

void vtl_Object_obj_bullet_sorro_sp3_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_sp3_Step_1", 1);
    Bullet_BeginStep(self, other);
}

void vtl_Object_obj_bullet_sorro_sp3_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_sp3_Step_0", 1);
    Bullet_Step(self, other, kBulletSorroSp3Kind);
}

// drawFactor has its effect here, through the kind; the instance's own alpha is not set in this
// file.
void vtl_Object_obj_bullet_sorro_sp3_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_sorro_sp3_Draw_0", 1);
    Bullet_Draw(self, other, kBulletSorroSp3Kind);
}
