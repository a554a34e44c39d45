// The game-wide values the run keeps: a game start resets score, lives, cursor sprite and the
// room transition kind; the frames publish the frame rate of the last whole second.
#include <gtest/gtest.h>

#include "core/Support_Timer.h"
#include "support/Hooks_Edit.h"
#include "support/Test_Clock.h"
#include "world/Run_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <vector>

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

TestClock* g_globalsClock = nullptr;

TEST(RunGlobals, TheFpsVariableCountsTheFramesThatStartedInThePreviousWholeSecond) {
    TestClock clock(5000000); // moves only when slept on or pumped (one microsecond per pump)
    g_globalsClock = &clock;
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.timing.messagePump = [] { g_globalsClock->now += 1; }; });
    Run_Reset();
    Variable_GlobalState().fps = -1;
    // A game without rooms: every frame paces and counts, then finds no room to step.
    Run_Start();
    std::vector<int32_t> rates;
    for (int frame = 0; frame < 61; ++frame) {
        Run_SetRunning(1);
        Run_Frame();
        rates.push_back(Variable_GlobalState().fps);
    }
    // Frames 1 to 59 start inside the first whole second (16,667 us apart); the 60th starts the
    // next one and publishes their count.
    EXPECT_EQ(rates[58], -1);
    EXPECT_EQ(rates[59], 59);
    EXPECT_EQ(rates[60], 59);
    EXPECT_EQ(Run_FrameRate(), 59);
    Run_Reset();
    Variable_GlobalState_Reset();
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.timing.messagePump = nullptr; });
    g_globalsClock = nullptr;
}

} // namespace
