// CreateShotB1 (x, y, hspeed, vspeed, sprite, layer, colour, object): a bullet launched with a velocity
// given by its components. Returns the new bullet's id, or -4 at the bullet cap.
#include "Game_Code.h"
#include "bullets/Bullet_Create.h"

using namespace game;

RValue& vtl_Script_CreateShotB1(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_CreateShotB1", 1);
    const Arguments argument(argc, args);
    const Local id = BulletCreate_Components(self, other, argument, false);
    return Return(result, id);
}
