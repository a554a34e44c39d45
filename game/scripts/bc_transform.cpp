// bc_transform (index): the colour of a bullet colour index 0-9 (a number within the math
// epsilon of the index); white for any other number and for a value that is not a number.
#include "Game_Code.h"
#include "Game_Colours.h"

using namespace game;

namespace {

constexpr int32_t kBulletColours[10] = {
    kColourWhite, kColourRed,  Rgb(255, 116, 24), kColourYellow, Rgb(29, 255, 29),
    kColourGreen, kColourAqua, kColourBlue,       kColourPurple, kColourBlack,
};

} // namespace

RValue& vtl_Script_bc_transform(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_bc_transform", 1);
    (void)self;
    (void)other;
    const Arguments argument(argc, args);
    for (int32_t index = 0; index < 10; ++index) {
        if (Equals(argument[0], index)) return Return(result, kBulletColours[index]);
    }
    return Return(result, kColourWhite);
}
