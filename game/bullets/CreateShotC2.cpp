// CreateShotC2 (x, y, speed, direction, accelAng, maxAngle, accel, maxSpeed, sprite, layer, colour, object):
// a turning bullet whose speed also moves toward maxSpeed. Returns the new bullet's id, or -4 at the bullet
// cap.
#include "Game_Code.h"
#include "bullets/Bullet_Create.h"

using namespace game;

RValue& vtl_Script_CreateShotC2(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_CreateShotC2", 1);
    const Arguments argument(argc, args);
    const Local id = BulletCreate_Angled(self, other, argument,
                                         {.accelAng = 4, .maxAngle = 5, .accel = 6, .maxSpeed = 7, .sprite = 8});
    return Return(result, id);
}
