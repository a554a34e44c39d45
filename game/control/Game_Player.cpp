/*
 * Creates the chosen player by using the choice's number as an index into a table of objects, so
 * the table's order must match the choice values.
 */
#include "control/Game_Player.h"

namespace game {

namespace {
constexpr int32_t kPlayers[] = {kObject_obj_player_velkaA, kObject_obj_player_velkaB, kObject_obj_player_velkaC,
                                kObject_obj_player_torvi};
}

bool Player_CreateChosen(CInstance* self, CInstance* other, double x, double y) {
    const RValue& choice = Global(kGlobal_playerChoice);
    for (int32_t n = 0; n < 4; ++n) {
        if (!Equals(choice, n)) continue;
        Builtin(self, other, CallSlot::instance_create, x, y, kPlayers[n]);
        return true;
    }
    return false;
}

} // namespace game
