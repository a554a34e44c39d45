// bullet_collision_bomb (bullet id): 1 when the bullet's hit shape meets a bomb or a shield.
#include "Game_Code.h"
#include "bullets/Bullet_Shapes.h"

using namespace game;

RValue& vtl_Script_bullet_collision_bomb(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_bullet_collision_bomb", 1);
    const Arguments argument(argc, args);
    return Return(result, BulletShape_Hits(self, other, argument[0], kObject_bomb_parent) ? 1 : 0);
}
