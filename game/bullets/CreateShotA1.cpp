// CreateShotA1 (x, y, speed, direction, sprite, layer, colour, object): a bullet flying at a steady speed in
// a direction. Returns the new bullet's id, or -4 at the bullet cap.
#include "Game_Code.h"
#include "bullets/Bullet_Create.h"

using namespace game;

RValue& vtl_Script_CreateShotA1(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_CreateShotA1", 1);
    const Arguments argument(argc, args);
    const Local id = BulletCreate_Angled(self, other, argument, {.sprite = 4});
    return Return(result, id);
}
