// CreateShotA2 (x, y, speed, direction, accel, maxSpeed, sprite, layer, colour, object): a bullet whose
// speed moves by accel a step toward maxSpeed. Returns the new bullet's id, or -4 at the bullet cap.
#include "Game_Code.h"
#include "bullets/Bullet_Create.h"

using namespace game;

RValue& vtl_Script_CreateShotA2(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_CreateShotA2", 1);
    const Arguments argument(argc, args);
    const Local id = BulletCreate_Angled(self, other, argument, {.accel = 4, .maxSpeed = 5, .sprite = 6});
    return Return(result, id);
}
