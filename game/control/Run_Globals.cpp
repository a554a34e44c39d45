/*
 * Writes fixed starting values into the run's globals without reading any, so repeating a call
 * gives the same result. The two functions share no global, so neither undoes what the other set.
 */
#include "control/Run_Globals.h"

namespace game {

void RunGlobals_ResetScoring() {
    SetGlobal(kGlobal_value, 10000);
    SetGlobal(kGlobal_bossHealth, 100);
    SetGlobal(kGlobal_bossLifeType, 0);
    SetGlobal(kGlobal_bossLives, 1);
    for (GlobalSlot zero : {kGlobal_lifePiece, kGlobal_bombPiece, kGlobal_graze, kGlobal_bonus, kGlobal_bonusPt,
                            kGlobal_bonusPw, kGlobal_bonusPiece, kGlobal_pause, kGlobal_bonusNext}) {
        SetGlobal(zero, 0);
    }
}

void RunGlobals_ResetPieces() {
    for (GlobalSlot zero : {kGlobal_bonusTimer, kGlobal_comboNo, kGlobal_playerDead}) SetGlobal(zero, 0);
    SetGlobal(kGlobal_lifePieceNum, 3);
    SetGlobal(kGlobal_bombPieceNum, 3);
}

} // namespace game
