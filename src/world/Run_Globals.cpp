// The game-wide values a game start resets, kept apart from Run_Main.cpp because the global
// variables' header and the object header both name the Other event type.
#include "world/Run_Main.h"
#include "world/Variable_Global_BuiltIn.h"

void Run_ResetGameGlobals() {
    GlobalVariableState& globals = Variable_GlobalState();
    globals.score = 0;
    globals.lives = -1;
    globals.cursor_sprite = -1;
    globals.transition_kind = 0;
}

void Run_PublishFrameRate(int32_t framesPerSecond) {
    Variable_GlobalState().fps = framesPerSecond;
}
