// turn_smooth (current, target, step): the angle turned toward the target the shorter way, by at
// most the step (a half turn counts as -180).
#include "Game_Code.h"

using namespace game;

RValue& vtl_Script_turn_smooth(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_turn_smooth", 1);
    (void)self;
    (void)other;
    const Arguments argument(argc, args);
    const double current = argument.Number(0), target = argument.Number(1), step = argument.Number(2);
    double turn = std::fmod(target - current + 540, 360) - 180;
    turn = std::min(turn, step);
    turn = std::max(turn, -step);
    return Return(result, current + turn);
}
