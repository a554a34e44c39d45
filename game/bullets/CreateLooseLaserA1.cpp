// CreateLooseLaserA1 (x, y, speed, direction, length, width, sprite, layer, colour, object): a moving bullet
// of the A1 kind whose sprite is stretched to length by width pixels. Returns the new bullet's id, or -4 at
// the bullet cap.
#include "Game_Code.h"
#include "bullets/Bullet_Create.h"

using namespace game;

namespace {

// The sprite stretched to length by width pixels.
void Stretch(CInstance* bullet, const Arguments& argument) {
    SetBuiltinVariable(bullet, "image_xscale", Value(argument[4]) / BuiltinVariable(bullet, "sprite_width"));
    SetBuiltinVariable(bullet, "image_yscale", Value(argument[5]) / BuiltinVariable(bullet, "sprite_height"));
}

} // namespace

RValue& vtl_Script_CreateLooseLaserA1(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_CreateLooseLaserA1", 1);
    const Arguments argument(argc, args);
    const Local id = BulletCreate_Angled(self, other, argument, {.sprite = 6, .after = Stretch});
    return Return(result, id);
}
