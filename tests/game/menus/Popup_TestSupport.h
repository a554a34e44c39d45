// Typing into the text popups: keys pressed one at a time (held for a step, then let go for a
// step), with Shift or Space held around them when asked.
#pragma once

#include "game/Game_Harness.h"
#include "game/Game_Keys.h"

#include <gtest/gtest.h>

#include <initializer_list>

class CInstance;

// Each key held for one step and released in the next.
void TypeKeys(GameHarness& game, std::initializer_list<int> keys);
// The same with `modifier` held from before the first key until after the last.
void TypeKeysHolding(GameHarness& game, int modifier, std::initializer_list<int> keys);
// Runs until the popup's `timer` reads 10; false when it does not within 12 steps.
bool RunUntilOpen(GameHarness& game, CInstance* popup);

// A started game in the title room, shared by the tests of a suite.
class TitleRoomSuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static GameHarness* game;
};
