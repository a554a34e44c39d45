// bullet_collision_player (bullet id): 1 when the bullet's hit shape meets the player (or the
// death sequence, a child of the player's parent) and the first player's `invincible` is 0; else 0.
#include "Game_Code.h"
#include "bullets/Bullet_Shapes.h"

#include "core/Variable_Access.h"

using namespace game;

RValue& vtl_Script_bullet_collision_player(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_bullet_collision_player", 1);
    const Arguments argument(argc, args);
    if (!BulletShape_Hits(self, other, argument[0], kObject_player_parent)) return Return(result, 0);
    Local invincible;
    Variable_GetSlot_Object(kObject_player_parent, kSelf_invincible, ARRAY_INDEX_NONE, invincible.rv());
    return Return(result, Equals(invincible, 0) ? 1 : 0);
}
