// A started game shared by the tests of one suite, with a player made fresh for each test: the
// world is cleared of the player side between tests and the run's values put back.
#pragma once

#include "game/player/Player_TestSupport.h"

#include "Game_Code.h"
#include "game/Game_Keys.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <vector>

// Virtual-key codes the tests hold.

class PlayerFixture : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A new player of `object` at (x, y), after clearing the world of the last test's. With
    // `settle` it has run one step without keys (its held counters are then -1, as they are
    // for a player at a standstill).
    static CInstance* Spawn(int32_t object, float x = 320, float y = 416, bool settle = true);
    // Keys held from the next step on (all others released).
    static void Hold(std::initializer_list<int> keys);
    static void Steps(int count) { game->Run(count); }
    static void SetMode(const char* mode);
    // Removes a shield instance (so the player can bomb and be hit without waiting for it).
    static void DropShields();
    static std::vector<CInstance*> Of(int32_t object) { return game->Instances(object); }

    static inline GameHarness* game = nullptr;
    static inline bool started = false;
    static inline std::set<int> heldKeys;
};
