// stop_at_number (value, target, step): the value moved by the step (with its sign) but not past
// the target; a value at the target stays there.
#include "Game_Code.h"
#include "builtins/Builtin_Direct_Math.h"

using namespace game;

RValue& vtl_Script_stop_at_number(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_stop_at_number", 1);
    (void)self;
    (void)other;
    const Arguments argument(argc, args);
    Local value = Value(argument[0]), target = Value(argument[1]);
    Local moved = value + Value(argument[2]);
    RValue* choices[2] = {&moved.rv(), &target.rv()};
    Local chosen;
    if (value < target) {
        Direct_min(&chosen.rv(), 2, choices);
    } else if (value > target) {
        Direct_max(&chosen.rv(), 2, choices);
    } else {
        chosen = target;
    }
    return Return(result, chosen);
}
