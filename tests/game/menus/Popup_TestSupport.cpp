/*
 * Types into the popups and shares one title-room game across a suite. TypeKeys gives every key
 * two steps of its own, held then released, so no two keys ever arrive together. TypeKeysHolding
 * wraps that sequence in a modifier pressed a step before the first key and let go a step after
 * the last one. TitleRoomSuite starts its game once in SetUpTestSuite and deletes it in
 * TearDownTestSuite.
 */
#include "game/menus/Popup_TestSupport.h"

#include "game/menus/Menu_TestSupport.h"

void TypeKeys(GameHarness& game, std::initializer_list<int> keys) {
    for (int key : keys) {
        game.Press(key, game.StepCount(), game.StepCount() + 1);
        game.Run(2);
    }
}

void TypeKeysHolding(GameHarness& game, int modifier, std::initializer_list<int> keys) {
    game.KeyDown(modifier);
    game.Run(1);
    TypeKeys(game, keys);
    game.KeyUp(modifier);
    game.Run(1);
}

bool RunUntilOpen(GameHarness& game, CInstance* popup) {
    // The loop runs at most 12 steps and stops as soon as the timer reaches 10. A timer that moves
    // past 10 without ever equalling it returns false.
    for (int i = 0; i < 12 && Number(popup, kSelf_timer) < 10; ++i) game.Run(1);
    return Number(popup, kSelf_timer) == 10;
}

GameHarness* TitleRoomSuite::game = nullptr;

void TitleRoomSuite::SetUpTestSuite() {
    game = StartInRoom(kRoom_rm_menu).release();
}

void TitleRoomSuite::TearDownTestSuite() {
    delete game;
    game = nullptr;
}
