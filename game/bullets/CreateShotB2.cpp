// CreateShotB2 (x, y, hspeed, vspeed, accelX, accelY, maxSpeedX, maxSpeedY, sprite, layer, colour, object):
// a bullet whose velocity components move toward their limits. Returns the new bullet's id, or -4 at the
// bullet cap.
#include "Game_Code.h"
#include "bullets/Bullet_Create.h"

using namespace game;

RValue& vtl_Script_CreateShotB2(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_CreateShotB2", 1);
    const Arguments argument(argc, args);
    const Local id = BulletCreate_Spawn(self, other, argument[0], argument[1], argument[10], argument[9],
                                        argument[11]);
    BulletCreate_With(self, other, id, [&](CInstance* bullet) {
        const Local hspeed = Value(argument[2]), vspeed = Value(argument[3]);
        const Local speed = Script(vtl_Script_hypotenuse, bullet, other, hspeed, vspeed);
        BulletCreate_Store(bullet, {.direction = nullptr,
                                    .speed = speed,
                                    .hspeed = hspeed,
                                    .vspeed = vspeed,
                                    .sprite = Value(argument[8]),
                                    .layer = Value(argument[9]),
                                    .colour = Value(argument[10]),
                                    .accel = Local(0.0),
                                    .maxSpeed = Script(vtl_Script_hypotenuse, bullet, other, argument[6], argument[7]),
                                    .accelX = Value(argument[4]),
                                    .maxSpeedX = Value(argument[6]),
                                    .accelY = Value(argument[5]),
                                    .maxSpeedY = Value(argument[7]),
                                    .accelAng = Local(0.0),
                                    .maxAngle = nullptr});
    });
    return Return(result, id);
}
