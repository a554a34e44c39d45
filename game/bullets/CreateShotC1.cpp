// CreateShotC1 (x, y, speed, direction, accelAng, maxAngle, sprite, layer, colour, object): a bullet that
// turns by accelAng a step until it heads at maxAngle. Returns the new bullet's id, or -4 at the bullet cap.
#include "Game_Code.h"
#include "bullets/Bullet_Create.h"

using namespace game;

RValue& vtl_Script_CreateShotC1(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_CreateShotC1", 1);
    const Arguments argument(argc, args);
    const Local id = BulletCreate_Angled(self, other, argument, {.accelAng = 4, .maxAngle = 5, .sprite = 6});
    return Return(result, id);
}
