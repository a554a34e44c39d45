// player_orb (orbPos, orbPosF, orbPosUF, speed): the option orbs one step on. Each orb in use
// flies straight toward its place in the formation of the power level (focused or not) at
// `speed` pixels per step, each axis stopping on its target. Works on its own copy of orbPos and
// gives it back; the player stores it.
#include "builtins/Builtin_Direct_Math.h"
#include "player/Player_Input.h"
#include "player/Player_Main.h"

using namespace game;

RValue& vtl_Script_player_orb(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_player_orb", 1);
    const Arguments argument(argc, args);
    Local orbs = Value(argument[0]);
    Local focused = Value(argument[1]);
    Local unfocused = Value(argument[2]);
    Local& targets = Input_FocusHeld(self, other) ? focused : unfocused;

    const int32_t count = Player_OrbCount(Global(kGlobal_pwr));
    const float speed = static_cast<float>(argument.Number(3));
    for (int32_t k = 0; k < count; ++k) {
        const Local x = ElementOf(orbs.rv(), ArrayAt(k, 0)), y = ElementOf(orbs.rv(), ArrayAt(k, 1));
        const Local tx = ElementOf(targets.rv(), ArrayAt(count - 1, 2 * k));
        const Local ty = ElementOf(targets.rv(), ArrayAt(count - 1, 2 * k + 1));
        const float direction = Direct_point_direction(static_cast<float>(x.real()), static_cast<float>(y.real()),
                                                       static_cast<float>(tx.real()), static_cast<float>(ty.real()));
        const double dx = Direct_lengthdir_x(speed, direction), dy = Direct_lengthdir_y(speed, direction);
        SetElementOf(orbs.rv(), ArrayAt(k, 0), Script(vtl_Script_stop_at_number, self, other, x, tx, dx));
        SetElementOf(orbs.rv(), ArrayAt(k, 1), Script(vtl_Script_stop_at_number, self, other, y, ty, dy));
    }
    return Return(result, orbs);
}
