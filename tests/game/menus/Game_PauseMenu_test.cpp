// The pause menu and its retry popup over the frozen game room: the entries of each mode, the
// hand-back through `menuPause`, one transition per choice, and the popup's open-answer-close
// course with its opener hidden meanwhile.
#include "game/menus/Menu_TestSupport.h"

#include "Game_Code.h"

#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "game/Game_Keys.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

namespace {

// Starts a fresh game in the game room for a test, and fails that test if the game logged an error
// by its end, so the tests below need no error check of their own. `RetryPopup` inherits all of
// this.
class PauseMenu : public testing::Test {
protected:
    void SetUp() override {
        game = StartInRoom(kRoom_rm_game);
        ASSERT_EQ(game->Room(), kRoom_rm_game) << game->Log();
    }
    void TearDown() override { EXPECT_TRUE(game->Errors().empty()) << game->Log(); }

    // What the pause controller does when the pause key is pressed.
    CInstance* Pause(const char* mode) {
        // Set before the menu is created, because the number of entries and the wrap depend on it.
        SetMode(mode);
        Variable_Global_Set(kGlobal_pause, make_real(1));
        return game->Create(kObject_obj_menu_pause, 196, 256);
    }
    // Counts the fade to the title and the restart alike: the tests below expect 1 after either
    // `obj_transition_menu` or `obj_transition_next` appears.
    size_t Transitions() const { return MenuTransitions(*game); }

    std::unique_ptr<GameHarness> game;
};

TEST_F(PauseMenu, EntriesAndWrapFollowTheMode) {
    struct Case {
        const char* mode;
        double from;
        int key;
        double to;
    };
    // Recording has entries 0 to 3 and replaying 0 to 2, so Up from 0 lands on 3 or 2. Any other
    // mode has a single entry, and Up from 0 stays on 0.
    const Case cases[] = {
        {"write", 0, kUp, 3}, {"write", 3, kDown, 0}, {"write", 1, kDown, 2},
        {"read", 0, kUp, 2},  {"read", 2, kDown, 0},  {"other", 0, kUp, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.from));
        CInstance* menu = Pause(c.mode);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 1);
        // Writing the position directly lets a case start on its entry without key presses that
        // would themselves depend on the wrap.
        Variable_Instance_Set(menu, kSelf_menuPos, make_real(c.from));
        ReleaseKeys(*game, {c.key});
        EXPECT_EQ(Number(menu, kSelf_menuPos), c.to);
        // The menu has to go before the next case creates its own, or two menus would answer the
        // same key.
        Command_InstanceDestroy(menu);
        game->Run(1);
    }
}

TEST_F(PauseMenu, DrawsFourEntriesWhileRecordingAndThreeWhileReplaying) {
    for (const char* mode : {"write", "read"}) {
        CInstance* menu = Pause(mode);
        // The selected entry is drawn with `draw_text` and the others with `draw_text_colour`, so
        // with Retry selected the coloured calls are one fewer than the entries: 4 - 1 = 3 when
        // recording, 3 - 1 = 2 when replaying.
        Variable_Instance_Set(menu, kSelf_menuPos, make_real(1));
        Harness_CallLog().clear();
        game->Run(1);
        const bool writing = std::string(mode) == "write";
        EXPECT_EQ(CountCalls("draw_text(206, 276, \"Retry\")"), 1) << mode << ": the selected entry in the highlight";
        EXPECT_EQ(CallsStartingWith("draw_text_colour(206, ").size(), writing ? 3u : 2u) << mode;
        // Entries lie 20 apart below the menu's own y of 256: Retry, entry 1, is at 276 and Save
        // to Replay, entry 3, at 256 + 3 x 20 = 316.
        EXPECT_EQ(CallsStartingWith("draw_text_colour(206, 316, \"Save to Replay\"").size(), writing ? 1u : 0u);
        EXPECT_EQ(CallsStartingWith("draw_sprite(78, 0, 196, 306)").size(), 1u);
        Command_InstanceDestroy(menu);
        game->Run(1);
    }
}

TEST_F(PauseMenu, HighlightPulsesBetweenRedAndWhite) {
    CInstance* menu = Pause("write");
    struct Case {
        double timer; // when drawn
        const char* amount;
    };
    // The amount is the share of red (255) mixed into white (16777215). It holds at 1 up to 80,
    // falls by 0.01 a step to 0.2 at 160, then climbs back to 1 at 240. At 100 it is 1 - 20 x 0.01
    // = 0.8.
    const Case cases[] = {{1, "1"},      {79, "1"},    {80, "1"},     {100, "0.8"},
                          {159, "0.21"}, {160, "0.2"}, {239, "0.99"}, {240, "1"}};
    for (const Case& c : cases) {
        // The step adds one to the timer before the menu is drawn, so 99 is stored to see the
        // colour at 100.
        Variable_Instance_Set(menu, kSelf_timer, make_real(c.timer - 1));
        Harness_CallLog().clear();
        game->Run(1);
        EXPECT_EQ(CallsStartingWith("merge_colour("),
                  std::vector<std::string>{std::string("merge_colour(16777215, 255, ") + c.amount + ")"})
            << c.timer;
    }
}

TEST_F(PauseMenu, UnpauseHandsBackThroughMenuPause) {
    CInstance* menu = Pause("write");
    // No position is set first: a new menu starts on entry 0, which is Unpause.
    ReleaseKeys(*game, {kZ});
    EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 0);
    EXPECT_FALSE(Alive(*game, menu));
    EXPECT_EQ(game->GlobalNumber(kGlobal_pause), 1) << "the controller, not the menu, ends the pause";
    EXPECT_EQ(SoundStarts(kSound_sfx_select), 1);
}

TEST_F(PauseMenu, ReturnToTitleStartsOneTransitionAndTheMenuStays) {
    CInstance* menu = Pause("write");
    // Entry 2 is the return to the title in a recorded run.
    Variable_Instance_Set(menu, kSelf_menuPos, make_real(2));
    ReleaseKeys(*game, {kZ, kR});
    EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 0);
    EXPECT_EQ(game->Instances(kObject_obj_transition_menu).size(), 1u);
    EXPECT_EQ(Transitions(), 1u) << "R in the same step starts no second transition";
    // The menu outlives its choice and still receives keys with `menuPause` already 0, which is
    // why the later Z and R must be checked as well.
    EXPECT_TRUE(Alive(*game, menu));
    ReleaseKeys(*game, {kZ});
    EXPECT_EQ(Transitions(), 1u) << "a second Z starts none either";
    ReleaseKeys(*game, {kR});
    EXPECT_EQ(Transitions(), 1u);
    EXPECT_TRUE(Alive(*game, menu));
}

TEST_F(PauseMenu, RRestartsFromAnyEntryInEitherMode) {
    for (const char* mode : {"write", "read"}) {
        CInstance* menu = Pause(mode);
        Variable_Instance_Set(menu, kSelf_menuPos, make_real(1));
        ReleaseKeys(*game, {kR});
        EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 0);
        EXPECT_EQ(game->Instances(kObject_obj_transition_next).size(), 1u) << mode;
        // Restarting by R removes the menu at once, unlike the return to the title, which leaves
        // it standing.
        EXPECT_FALSE(Alive(*game, menu));
        EXPECT_EQ(game->GlobalText(kGlobal_mode), mode) << "a replay restarted by R plays again";
        // Clears the restart just begun; otherwise the second mode would find two
        // `obj_transition_next` instances where it expects one.
        RemoveMenuTransitions(*game);
    }
}

TEST_F(PauseMenu, SaveToReplayOpensItsPopupOnlyWhileRecording) {
    CInstance* menu = Pause("write");
    // Entry 3 exists only in "write" mode; a replay's entries end at 2.
    Variable_Instance_Set(menu, kSelf_menuPos, make_real(3));
    ReleaseKeys(*game, {kZ});
    CInstance* popup = Only(*game, kObject_obj_popup_replaySave);
    ASSERT_NE(popup, nullptr);
    // The popup remembers its opener by instance id, which ties it to the menu it has to hide and
    // later bring back.
    EXPECT_EQ(Number(popup, kSelf_menuId), menu->id);
    // Opening the popup is not yet a choice, so the game is not handed back.
    EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 1);
}

class RetryPopup : public PauseMenu {
protected:
    // Opens the popup from the pause menu's "Retry"; the popup's first step has run.
    void Open(const char* mode) {
        menu = Pause(mode);
        Variable_Instance_Set(menu, kSelf_menuPos, make_real(1));
        ReleaseKeys(*game, {kZ});
        popup = Only(*game, kObject_obj_popup_retry);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(Number(popup, kSelf_menuId), menu->id);
    }
    // Runs until the popup's timer reads 10 (open).
    void RunUntilOpen() {
        // The limit of 12 steps ends the loop if the timer sticks; the assertion after it then
        // reports the value reached.
        for (int i = 0; i < 12 && Number(popup, kSelf_timer) < 10; ++i) game->Run(1);
        ASSERT_EQ(Number(popup, kSelf_timer), 10);
    }
    // Both pointers are set again by `Open` and refer to instances held by the game, so the
    // fixture does not free them.
    CInstance* menu = nullptr;
    CInstance* popup = nullptr;
};

TEST_F(RetryPopup, HidesTheMenuWhileOpenAndIgnoresKeysUntilFullyOpen) {
    Open("write");
    game->Run(1);
    EXPECT_TRUE(menu->deactivated);
    // Taken once the menu is hidden and compared after the popup has opened: an equal value shows
    // the menu did not step in between.
    const double menuTimer = Number(menu, kSelf_timer);
    // The shot key (Z) released during the opening is not an answer.
    ReleaseKeys(*game, {kZ});
    // Confirms that the key really fell within the opening; at 10 it would have counted as an
    // answer.
    EXPECT_LT(Number(popup, kSelf_timer), 10);
    RunUntilOpen();
    EXPECT_EQ(Number(popup, kSelf_closeFlag), 0);
    EXPECT_TRUE(Transitions() == 0u);
    EXPECT_EQ(Number(menu, kSelf_timer), menuTimer) << "the covered menu takes no steps";
    Harness_CallLog().clear();
    game->Run(1);
    EXPECT_EQ(CountCalls("draw_text(200, 120, \"Retry Game?\")"), 1);
    EXPECT_EQ(CountCalls("draw_text(200, 160, \"Are you sure?##Press SHOT for Yes#Press BOMB for No\")"), 1);
}

TEST_F(RetryPopup, OpeningSquareGrowsFromTheCentre) {
    Open("write"); // created in the menu's step, the popup steps from the next one
    // Both squares are centred on (320, 240). Half the side is 12.8 in the first step and 25.6 in
    // the second, so the left edge goes from 320 - 12.8 = 307.2 to 320 - 25.6 = 294.4.
    const char* const squares[] = {"draw_rectangle_colour(307.2, 227.2, 332.8, 252.8, 58367, 35583, 58367, 35583, 1)",
                                   "draw_rectangle_colour(294.4, 214.4, 345.6, 265.6, 58367, 35583, 58367, 35583, 1)"};
    for (const char* square : squares) {
        Harness_CallLog().clear();
        game->Run(1);
        // Comparing the whole list also proves that a step draws just one rectangle.
        EXPECT_EQ(CallsStartingWith("draw_rectangle_colour("), std::vector<std::string>{square});
    }
}

TEST_F(RetryPopup, YesRestartsTheRunAsARecordedGame) {
    Open("read");
    RunUntilOpen();
    ReleaseKeys(*game, {kZ, kX}); // shot and bomb together: the yes stands
    EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 0);
    EXPECT_EQ(game->Instances(kObject_obj_transition_next).size(), 1u);
    EXPECT_EQ(Number(popup, kSelf_closeFlag), 1);
    EXPECT_FALSE(menu->deactivated) << "the opener is back, and stays until the room changes";
    EXPECT_EQ(game->GlobalText(kGlobal_mode), "read") << "until the closing ends";
    // Closing takes nine steps after the answer: the popup is still there after eight, and the
    // ninth removes it and switches the mode to "write".
    game->Run(8);
    EXPECT_TRUE(Alive(*game, popup));
    game->Run(1);
    EXPECT_FALSE(Alive(*game, popup));
    EXPECT_EQ(game->GlobalText(kGlobal_mode), "write");
    EXPECT_EQ(Transitions(), 1u);
}

TEST_F(RetryPopup, NoKeepsTheGamePausedAndAReplayPlayingOn) {
    for (const char* mode : {"write", "read"}) {
        SCOPED_TRACE(mode);
        Open(mode);
        RunUntilOpen();
        ReleaseKeys(*game, {kX});
        EXPECT_FALSE(menu->deactivated);
        EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 1);
        EXPECT_EQ(Transitions(), 0u);
        // The same nine closing steps as after a yes, but here the mode must come through
        // unchanged.
        game->Run(9);
        EXPECT_FALSE(Alive(*game, popup));
        EXPECT_EQ(game->GlobalText(kGlobal_mode), mode);
        EXPECT_EQ(Number(menu, kSelf_menuPos), 1) << "the menu is back on Retry";
        // The menu survives a no, so it is removed by hand before the next mode opens its own.
        Command_InstanceDestroy(menu);
        game->Run(1);
    }
}

} // namespace
