// CreateShotA1 (x, y, speed, direction, sprite, layer, colour, object): a bullet flying at a steady speed in
// a direction. Returns the new bullet's id, or -4 at the bullet cap.
#include "Game_Code.h"
#include "bullets/Bullet_Create.h"

using namespace game;

RValue& vtl_Script_CreateShotA1(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_CreateShotA1", 1);
    const Arguments argument(argc, args);
    const Local id = BulletCreate_Spawn(self, other, argument[0], argument[1], argument[6], argument[5],
                                        argument[7]);
    BulletCreate_With(self, other, id, [&](CInstance* bullet) {
        const Local speed = Value(argument[2]), direction = Value(argument[3]);
        const Local hspeed = BulletCreate_HSpeed(bullet, other, speed, direction);
        const Local vspeed = BulletCreate_VSpeed(bullet, other, speed, direction);
        BulletCreate_Store(bullet, {.direction = &direction,
                                    .speed = speed,
                                    .hspeed = hspeed,
                                    .vspeed = vspeed,
                                    .sprite = Value(argument[4]),
                                    .layer = Value(argument[5]),
                                    .colour = Value(argument[6]),
                                    .accel = Local(0.0),
                                    .maxSpeed = speed,
                                    .accelX = Local(0.0),
                                    .maxSpeedX = hspeed,
                                    .accelY = Local(0.0),
                                    .maxSpeedY = vspeed,
                                    .accelAng = Local(0.0),
                                    .maxAngle = nullptr});
    });
    return Return(result, id);
}
