// What the stage tests share: a game in rm_game whose own stage objects are cleared before each
// test, so that a test places just the objects it watches, and small readers of them.
#pragma once

#include "game/Game_RoomFixture.h"

#include <cstdint>
#include <string>
#include <vector>

class CInstance;

// A suite on the shared room fixture; each test starts with no stage object, no boss, no
// bullet and no menu, unpaused, in live play.
class StageSuite : public GameRoomSuite {
protected:
    void SetUp() override;
    void TearDown() override;

    GameHarness& Game() { return *game_; }
    // The one instance of the object (fails the test when there is not exactly one).
    CInstance* Only(int32_t object);
    int Count(int32_t object) { return static_cast<int>(game_->Instances(object).size()); }
};

// Removes every instance of the stage's objects (script, card, dialogue, boss phases and
// attacks, declarations, cut-ins, music, bonus, explosions) and the bullets, timers and menus.
void Stage_Clear(GameHarness& game);
// `pause` held at 1 (and `menuPause` at 1, so that the pause controller keeps it) or cleared.
void Stage_SetPaused(bool paused);
// The number of recorded calls whose text starts with the prefix.
int Stage_CallCount(const std::string& prefix);
