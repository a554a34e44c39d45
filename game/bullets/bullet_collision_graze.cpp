// bullet_collision_graze (bullet id): 1 when the bullet's hit shape meets the player's graze box,
// after the graze is paid by graze_step; else 0.
#include "Game_Code.h"
#include "bullets/Bullet_Shapes.h"

using namespace game;

RValue& vtl_Script_bullet_collision_graze(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_bullet_collision_graze", 1);
    const Arguments argument(argc, args);
    if (!BulletShape_Hits(self, other, argument[0], kObject_obj_graze_hitbox)) return Return(result, 0);
    Script(vtl_Script_graze_step, self, other);
    return Return(result, 1);
}
