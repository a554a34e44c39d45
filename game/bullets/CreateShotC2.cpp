// CreateShotC2 (x, y, speed, direction, accelAng, maxAngle, accel, maxSpeed, sprite, layer, colour, object):
// a turning bullet whose speed also moves toward maxSpeed. Returns the new bullet's id, or -4 at the bullet
// cap.
#include "Game_Code.h"
#include "bullets/Bullet_Create.h"

using namespace game;

RValue& vtl_Script_CreateShotC2(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_CreateShotC2", 1);
    const Arguments argument(argc, args);
    const Local id = BulletCreate_Spawn(self, other, argument[0], argument[1], argument[10], argument[9],
                                        argument[11]);
    BulletCreate_With(self, other, id, [&](CInstance* bullet) {
        const Local speed = Value(argument[2]), direction = Value(argument[3]);
        const Local hspeed = BulletCreate_HSpeed(bullet, other, speed, direction);
        const Local vspeed = BulletCreate_VSpeed(bullet, other, speed, direction);
        const Local maxAngle = Value(argument[5]);
        BulletCreate_Store(bullet, {.direction = &direction,
                                    .speed = speed,
                                    .hspeed = hspeed,
                                    .vspeed = vspeed,
                                    .sprite = Value(argument[8]),
                                    .layer = Value(argument[9]),
                                    .colour = Value(argument[10]),
                                    .accel = Value(argument[6]),
                                    .maxSpeed = Value(argument[7]),
                                    .accelX = Local(0.0),
                                    .maxSpeedX = hspeed,
                                    .accelY = Local(0.0),
                                    .maxSpeedY = vspeed,
                                    .accelAng = Value(argument[4]),
                                    .maxAngle = &maxAngle});
    });
    return Return(result, id);
}
