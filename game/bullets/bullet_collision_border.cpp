// bullet_collision_border (bullet id): 1 when the bullet's hit shape meets a border strip of the
// play field.
#include "Game_Code.h"
#include "bullets/Bullet_Shapes.h"

using namespace game;

RValue& vtl_Script_bullet_collision_border(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_bullet_collision_border", 1);
    const Arguments argument(argc, args);
    return Return(result, BulletShape_Hits(self, other, argument[0], kObject_obj_border_bullet) ? 1 : 0);
}
