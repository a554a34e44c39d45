// CreateStraightLaserA1 (x, y, direction, length, width, yScale, activeTime, sprite, colour,
// laserTime, object): a straight laser anchored at (x, y) that warns for laserTime steps and then
// stays active for activeTime steps (stored negated as `deleteTime`). The spawn cloud lasts as
// long as the warning. Returns the new laser's id, or -4 at the bullet cap.
#include "Game_Code.h"
#include "bullets/Bullet_Create.h"

using namespace game;

RValue& vtl_Script_CreateStraightLaserA1(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_CreateStraightLaserA1", 1);
    const Arguments argument(argc, args);
    const Local id = BulletCreate_Spawn(self, other, argument[0], argument[1], argument[8], argument[9], argument[10]);
    BulletCreate_With(self, other, id, [&](CInstance* laser) {
        SetBuiltinVariable(laser, "direction", Value(argument[2]));
        SetSelf(laser, kSelf_laserTime, argument[9]);
        SetSelf(laser, kSelf_deleteTime, Local(-1.0) * Value(argument[6]));
        SetBuiltinVariable(laser, "sprite_index", Value(argument[7]));
        SetBuiltinVariable(laser, "image_index", Value(argument[8]));
        SetSelf(laser, kSelf_width, argument[4]);
        SetSelf(laser, kSelf_length, argument[3]);
        SetSelf(laser, kSelf_yScale, argument[5]);
    });
    return Return(result, id);
}
