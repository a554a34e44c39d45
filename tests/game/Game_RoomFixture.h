// What the game's control and item tests share: a suite fixture that runs the game room past its
// loading screen once for all the suite's tests (with the world doubles in place), and small
// readers and writers of game state, the call log and the pause menu.
#pragma once

#include "game/Game_Harness.h"
#include "game/Game_WorldDoubles.h"

#include "Game_Assets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A started game in rm_game, 151 steps in (the loading screen is gone).
class GameRoomSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static GameHarness* game_;
};

// A harness with the world doubles, attached to them.
HarnessOptions GameRoom_Options();

double InstanceNumber(CInstance* instance, InstanceSlot slot);
void SetGlobalNumber(GlobalSlot slot, double value);
// A built-in global (score, lives) as the game's code writes it.
void SetBuiltinGlobal(const char* name, double value);
bool Alive(GameHarness& game, int32_t id);
void DestroyAll(GameHarness& game, int32_t object);

// The call log: whether it holds the call, and its calls that start with the prefix.
bool Logged(const std::string& call);
std::vector<std::string> CallsStarting(const std::string& prefix);

// Pauses through the pause key (the step of the key is run).
void PauseWithKey(GameHarness& game);
// The open menu (pause or game over) closes as the menus do: `menuPause` 0 and the menu gone.
// The next Begin Step resumes.
void CloseMenus(GameHarness& game);
