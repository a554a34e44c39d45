// CreateShotB1 (x, y, hspeed, vspeed, sprite, layer, colour, object): a bullet launched with a velocity
// given by its components. Returns the new bullet's id, or -4 at the bullet cap.
#include "Game_Code.h"
#include "bullets/Bullet_Create.h"

using namespace game;

RValue& vtl_Script_CreateShotB1(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_CreateShotB1", 1);
    const Arguments argument(argc, args);
    const Local id = BulletCreate_Spawn(self, other, argument[0], argument[1], argument[6], argument[5],
                                        argument[7]);
    BulletCreate_With(self, other, id, [&](CInstance* bullet) {
        const Local hspeed = Value(argument[2]), vspeed = Value(argument[3]);
        const Local speed = Script(vtl_Script_hypotenuse, bullet, other, hspeed, vspeed);
        BulletCreate_Store(bullet, {.direction = nullptr,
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
