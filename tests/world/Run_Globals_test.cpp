// A game start resets the game-wide values scripts change: score, lives, cursor sprite and the
// room transition kind.
#include <gtest/gtest.h>

#include "world/Run_Main.h"
#include "world/Variable_Global_BuiltIn.h"

namespace {

TEST(RunGlobals, AGameStartResetsScoreLivesCursorAndTransition) {
    Run_Reset();
    GlobalVariableState& globals = Variable_GlobalState();
    globals.score = 99;
    globals.lives = 3;
    globals.cursor_sprite = 4;
    globals.transition_kind = 2;
    globals.health = 12.0;
    Run_StartGame();
    EXPECT_EQ(globals.score, 0);
    EXPECT_EQ(globals.lives, -1);
    EXPECT_EQ(globals.cursor_sprite, -1);
    EXPECT_EQ(globals.transition_kind, 0);
    // Health is not among them.
    EXPECT_DOUBLE_EQ(globals.health, 12.0);
    Run_Reset();
    Variable_GlobalState_Reset();
}

} // namespace
