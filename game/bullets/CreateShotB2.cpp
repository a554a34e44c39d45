// CreateShotB2 (x, y, hspeed, vspeed, accelX, accelY, maxSpeedX, maxSpeedY, sprite, layer, colour, object):
// a bullet whose velocity components move toward their limits. Returns the new bullet's id, or -4 at the
// bullet cap.
#include "Game_Code.h"
#include "bullets/Bullet_Create.h"

using namespace game;

RValue& vtl_Script_CreateShotB2(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_CreateShotB2", 1);
    const Arguments argument(argc, args);
    const Local id = BulletCreate_Components(self, other, argument, true);
    return Return(result, id);
}
