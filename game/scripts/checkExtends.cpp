// checkExtends (): the index of the first extend not yet granted (the first entry of
// `extendFlag` that is not the number 1), or 6 when all six are granted.
#include "Game_Code.h"

using namespace game;

RValue& vtl_Script_checkExtends(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_checkExtends", 1);
    (void)self;
    (void)other;
    (void)argc;
    (void)args;
    for (int32_t extend = 0; extend < 6; ++extend) {
        if (!Equals(GlobalAt(kGlobal_extendFlag, extend), 1)) return Return(result, extend);
    }
    return Return(result, 6);
}
