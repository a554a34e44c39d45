// obj_resetVar: in rm_game, puts the run's globals back to their start values at every start of
// the room (a new game, a retry, a replay), after the room's Create events. `debugM` is set to 1
// whatever the settings hold, and the high score is read from a key nothing writes. The count of
// collected cancel items starts again too: every 20th raises the point value, and a replay, which
// records only input, would otherwise raise it on other frames than its recording did.
#include "Game_Code.h"
#include "control/Run_Globals.h"
#include "platform/File_Builtins.h"

using namespace game;

void vtl_Object_obj_resetVar_Other_4(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_resetVar_Other_4", 1);
    SetGlobal(kGlobal_bombs, 3);
    SetGlobal(kGlobal_pwr, 128);
    SetBuiltinVariable(self, "lives", Local(10.0));
    SetBuiltinVariable(self, "score", Local(0.0));
    RunGlobals_ResetScoring();
    // The seed the replay controller's Create set up for this run.
    SetGlobal(kGlobal_seed, Builtin(self, other, CallSlot::random_get_seed));
    RunGlobals_ResetPieces();
    SetSelf(self, kSelf_pausable, 0);
    frame.SetLine(15);
    Direct_ini_open("config.ini");
    SetGlobal(kGlobal_highScore, Direct_ini_read_real("score", "high", 0));
    Builtin(self, other, CallSlot::ini_close);
    SetGlobal(kGlobal_scriptEnd, 0);
    // The debug features are on in every game.
    SetGlobal(kGlobal_debugM, 1);
    for (SetSelf(self, kSelf_i, 0); Below(Self(self, kSelf_i), 6);
         SetSelf(self, kSelf_i, SelfNumber(self, kSelf_i) + 1)) {
        SetGlobalAt(kGlobal_extendFlag, RValue_TruncateInt32(SelfNumber(self, kSelf_i)), 0);
    }
    SetGlobal(kGlobal_multTimer, 0);
    SetGlobal(kGlobal_multiplier, 1);
    SetGlobal(kGlobal_counter, 0);
}
