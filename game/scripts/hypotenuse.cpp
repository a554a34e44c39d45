// hypotenuse (a, b): the length of the vector (a, b).
#include "Game_Code.h"

using namespace game;

RValue& vtl_Script_hypotenuse(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_hypotenuse", 1);
    (void)self;
    (void)other;
    const Arguments argument(argc, args);
    const double a = argument.Number(0), b = argument.Number(1);
    return Return(result, std::sqrt(a * a + b * b));
}
