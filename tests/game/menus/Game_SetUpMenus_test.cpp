// The road into a game through rm_menu2: the difficulty panel (only LUNATIC is taken, the swing
// and its key lock), the player panel, and the whole road from the title by keys.
#include "game/menus/Menu_TestSupport.h"

#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "game/Game_Keys.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test gets a game of its own, started in the panel's room. The difficulty pointer refers to
// an instance the game owns, so once a test has had that panel destroyed, the pointer may be
// handed to Alive but not read through. Any error the game logged while a test ran fails that test
// in TearDown.
class SetUpMenus : public testing::Test {
protected:
    void SetUp() override {
        game = StartInRoom(kRoom_rm_menu2);
        ASSERT_TRUE(game->Running()) << game->Log();
        ASSERT_EQ(game->Room(), kRoom_rm_menu2);
        difficulty = Only(*game, kObject_obj_menu_difficulty_new);
        ASSERT_NE(difficulty, nullptr);
    }
    void TearDown() override { EXPECT_TRUE(game->Errors().empty()) << game->Log(); }

    // Runs until the panel is at rest again.
    void FinishSwing(CInstance* panel) {
        // A swing lasts thirty steps, so the cap of forty leaves some room and still ends the loop
        // when a panel never comes to rest; the assertion below then reports it. A panel already
        // at rest runs no step. The assertion returns from this helper only, and the calling test
        // goes on.
        for (int i = 0; i < 40 && Number(panel, kSelf_posChange) != 0; ++i) game->Run(1);
        ASSERT_EQ(Number(panel, kSelf_posChange), 0);
    }

    std::unique_ptr<GameHarness> game;
    CInstance* difficulty = nullptr;
};

TEST_F(SetUpMenus, DifficultyPanelStartsAtTheCentreOnEasy) {
    EXPECT_EQ(difficulty->x, 320) << "created at (480, 280) by the room's controller, placed by its Create";
    EXPECT_EQ(difficulty->y, 240);
    EXPECT_EQ(Number(difficulty, kSelf_menuPos), 0);
}

// Up on position 0 wraps to 3. The move is read in the step ReleaseKeys runs, and the loop below
// follows the thirty steps after it.
TEST_F(SetUpMenus, UpOnEasySwingsUpToLunaticAndLocksKeysForThirtySteps) {
    ReleaseKeys(*game, {kUp});
    EXPECT_EQ(Number(difficulty, kSelf_menuPos), 3);
    EXPECT_EQ(Number(difficulty, kSelf_posPositive), 0);
    EXPECT_EQ(SoundStarts(kSound_sfx_menu_scroll), 1);
    EXPECT_TRUE(CallsStartingWith("draw_text(").empty()) << "no texts in the step a move is read";
    // The swing: pos is the running sum of -40 cos(12 k degrees) (the cosine in single precision);
    // depth 5 from step 7, 3 from 23.
    double expected = 0;
    // Thirty steps of 12 degrees make one full turn of the cosine, so the sum comes back to zero
    // and the panel ends where it began. An upward swing, posPositive 0, begins with negative
    // offsets.
    for (int k = 1; k <= 30; ++k) {
        // Down is held for swing step 2 alone, so its release falls in step 3, well inside the
        // lock.
        if (k == 2) game->Press(kDown, game->StepCount(), game->StepCount() + 1); // released at swing step 3
        game->Run(1);
        expected -= 40 * std::cos(12 * k * M_PI / 180);
        // Step 30 is left out because it ends the swing: the timer is back at 0 by then, as
        // checked after the loop.
        if (k < 30) {
            EXPECT_EQ(Number(difficulty, kSelf_timer), k);
            EXPECT_NEAR(Number(difficulty, kSelf_pos), expected, 1e-4) << k;
        }
        // Step 7 is the far upper point: its angle is 84 degrees, the last with a positive cosine,
        // and step 8 at 96 degrees already moves the panel back. The depth changes at this turn.
        if (k == 7) {
            EXPECT_NEAR(Number(difficulty, kSelf_pos), -171.3, 0.05);
            EXPECT_EQ(difficulty->depth, 5);
        }
        // Step 22, at 264 degrees, is the last with a negative cosine and so the lowest point;
        // step 23, at 276 degrees, turns back and changes the depth again.
        if (k == 22) {
            EXPECT_NEAR(Number(difficulty, kSelf_pos), 211.3, 0.05);
        }
        if (k == 23) {
            EXPECT_EQ(difficulty->depth, 3);
        }
    }
    EXPECT_EQ(Number(difficulty, kSelf_posChange), 0);
    EXPECT_EQ(Number(difficulty, kSelf_timer), 0);
    EXPECT_NEAR(Number(difficulty, kSelf_pos), 0, 1e-4);
    // Had the key been obeyed, Down on 3 would have wrapped the position to 0.
    EXPECT_EQ(Number(difficulty, kSelf_menuPos), 3) << "the down released during the swing was ignored";
}

TEST_F(SetUpMenus, DownOnLunaticWrapsToEasyWithOneSwing) {
    // Writing the position directly saves the three moves, each with its own swing to wait for.
    Variable_Instance_Set(difficulty, kSelf_menuPos, make_real(3));
    ReleaseKeys(*game, {kDown});
    EXPECT_EQ(Number(difficulty, kSelf_menuPos), 0);
    EXPECT_EQ(Number(difficulty, kSelf_posPositive), 1);
    // This wrap is one move with one sound, whereas the title menu's wrap is two moves and sounds
    // twice.
    EXPECT_EQ(SoundStarts(kSound_sfx_menu_scroll), 1);
}

TEST_F(SetUpMenus, ConfirmBelowLunaticMovesOnAndAnXOfThatStepIsIgnored) {
    // Confirming on 0, 1 and 2 acts like Down and steps to 1, 2 and 3, with the select sound as
    // well as the scroll sound. The counts stay at 1 in each pass, so they cover one ReleaseKeys
    // and are not a running total.
    for (double expected : {1.0, 2.0, 3.0}) {
        ReleaseKeys(*game, {kZ, kX});
        EXPECT_EQ(Number(difficulty, kSelf_menuPos), expected);
        EXPECT_EQ(SoundStarts(kSound_sfx_select), 1);
        EXPECT_EQ(SoundStarts(kSound_sfx_menu_scroll), 1);
        EXPECT_TRUE(Alive(*game, difficulty));
        // Z is not read while a swing runs, so the next pass has to wait for the panel to rest.
        FinishSwing(difficulty);
    }
    EXPECT_EQ(game->Room(), kRoom_rm_menu2);
    // The position is 3 by now, yet the global keeps its starting value; the confirm on Lunatic is
    // what writes it.
    EXPECT_EQ(game->GlobalNumber(kGlobal_difficulty), 1) << "not confirmed yet";
}

TEST_F(SetUpMenus, UpAndConfirmOnLunaticMoveFirstAndIgnoreTheConfirm) {
    Variable_Instance_Set(difficulty, kSelf_menuPos, make_real(3));
    // Up takes the panel from 3 to 2, and the Z of the same step then counts for nothing: no
    // select sound and no player panel.
    ReleaseKeys(*game, {kUp, kZ});
    EXPECT_EQ(Number(difficulty, kSelf_menuPos), 2);
    EXPECT_EQ(SoundStarts(kSound_sfx_select), 0);
    EXPECT_TRUE(game->Instances(kObject_obj_menu_player_new).empty());
}

TEST_F(SetUpMenus, LunaticHandsOverToThePlayerPanelOnlyOnceWithXInTheSameStep) {
    Variable_Instance_Set(difficulty, kSelf_menuPos, make_real(3));
    ReleaseKeys(*game, {kZ, kX});
    EXPECT_EQ(game->GlobalNumber(kGlobal_difficulty), 3);
    EXPECT_FALSE(Alive(*game, difficulty));
    CInstance* player = Only(*game, kObject_obj_menu_player_new);
    ASSERT_NE(player, nullptr);
    // Leaving by X shows in the room within one further step, as the next test relies on, so two
    // steps are enough to reveal an unwanted change.
    game->Run(2);
    EXPECT_EQ(game->Room(), kRoom_rm_menu2) << "the X of the handing-over step does not leave for the title";
}

TEST_F(SetUpMenus, XLeavesForTheTitleEvenDuringASwing) {
    ReleaseKeys(*game, {kDown});
    // This makes sure the swing is running, as X has to work while the other keys are locked.
    ASSERT_EQ(Number(difficulty, kSelf_posChange), 1);
    ReleaseKeys(*game, {kX});
    // The room is compared only after one more step, to let the requested change take place.
    game->Run(1);
    EXPECT_EQ(game->Room(), kRoom_rm_menu);
    EXPECT_EQ(SoundStarts(kSound_sfx_select), 0);
}

TEST_F(SetUpMenus, DifficultyTextsAreDrawnOnlyAtRest) {
    Variable_Instance_Set(difficulty, kSelf_menuPos, make_real(1));
    // Clearing the log first limits the checks to the calls of the single step that follows.
    Harness_CallLog().clear();
    game->Run(1);
    // Comparing against a list of one checks the full call and also that it is made just once.
    EXPECT_EQ(CallsStartingWith("draw_text_colour(320, 240, \"hooman level\", 16711680"),
              std::vector<std::string>{
                  "draw_text_colour(320, 240, \"hooman level\", 16711680, 16711680, 16711680, 16711680, 1)"});
    EXPECT_EQ(CountCalls("draw_text(320, 264, \"slightly better than#scrub\")"), 1);
    ReleaseKeys(*game, {kDown});
    // This step belongs to the swing already; the log is cleared after it, so the drawing examined
    // comes from a step well clear of the move itself.
    game->Run(1);
    Harness_CallLog().clear();
    game->Run(1);
    // The shorter prefix covers draw_text_colour as well as draw_text.
    EXPECT_TRUE(CallsStartingWith("draw_text").empty());
    EXPECT_EQ(CallsStartingWith("draw_sprite_ext(88, 0, 320, ").size(), 1u) << "the panel itself is drawn";
}

TEST_F(SetUpMenus, PlayerPanelSwingsInPlaceAndBackGoesToANewDifficultyPanel) {
    Variable_Instance_Set(difficulty, kSelf_menuPos, make_real(3));
    ReleaseKeys(*game, {kZ});
    CInstance* player = Only(*game, kObject_obj_menu_player_new);
    ASSERT_NE(player, nullptr);
    ReleaseKeys(*game, {kUp});
    // Unlike the difficulty panel, the player panel keeps its position at 0: the move shows as a
    // swing and a sound only.
    EXPECT_EQ(Number(player, kSelf_menuPos), 0);
    EXPECT_EQ(Number(player, kSelf_posChange), 1);
    EXPECT_EQ(Number(player, kSelf_posPositive), 0);
    EXPECT_EQ(SoundStarts(kSound_sfx_menu_scroll), 1);
    ReleaseKeys(*game, {kZ});
    EXPECT_EQ(SoundStarts(kSound_sfx_select), 0) << "Z is not read during the swing";
    // X still works in the middle of the swing that has just made Z ineffective.
    ReleaseKeys(*game, {kX});
    EXPECT_FALSE(Alive(*game, player));
    CInstance* again = Only(*game, kObject_obj_menu_difficulty_new);
    ASSERT_NE(again, nullptr);
    // The new difficulty panel begins at 0 again, not at the 3 that was confirmed before.
    EXPECT_EQ(Number(again, kSelf_menuPos), 0);
    EXPECT_TRUE(game->Instances(kObject_obj_transition_next).empty());
}

TEST_F(SetUpMenus, PlayerConfirmStartsAGameOnlyInGameModesZeroAndTwo) {
    // 0 from "Game Start", 1 from "Practice Start"; 2 and 3 only from elsewhere (a replay's
    // header, the stage practice popup). The modes compare within the math epsilon.
    struct Case {
        double gameMode;
        bool starts;
    } cases[] = {{0, true}, {1e-12, true}, {2, true}, {1, false}, {3, false}, {0.5, false}};
    // The room's own panel would read the same Z, and it would spoil the check below that no
    // difficulty panel exists.
    Command_InstanceDestroy(difficulty);
    game->Run(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameMode);
        Variable_Global_Set(kGlobal_gameMode, make_real(c.gameMode));
        // Stage 2 and player choice 0 differ from what a starting confirm writes, so both a change
        // and the lack of one can be seen.
        Variable_Global_Set(kGlobal_stage, make_real(2));
        Variable_Global_Set(kGlobal_playerChoice, make_real(0));
        CInstance* player = game->Create(kObject_obj_menu_player_new, 100, 100);
        ReleaseKeys(*game, {kZ});
        EXPECT_EQ(SoundStarts(kSound_sfx_select), 1);
        // The choice becomes 2 in each mode, including those that start no game.
        EXPECT_EQ(game->GlobalNumber(kGlobal_playerChoice), 2);
        EXPECT_EQ(game->GlobalNumber(kGlobal_stage), c.starts ? 0 : 2);
        // A start sets the mode to 1 and the stage to 0. In the other cases both stay as seeded,
        // so mode 3 is still 3 and 0.5 still 0.5.
        EXPECT_EQ(game->GlobalNumber(kGlobal_gameMode), c.starts ? 1 : c.gameMode);
        EXPECT_EQ(Alive(*game, player), !c.starts);
        EXPECT_EQ(game->Instances(kObject_obj_transition_next).size(), c.starts ? 1u : 0u);
        EXPECT_TRUE(game->Instances(kObject_obj_menu_difficulty_new).empty());
        // A transition left running would change the room, and a surviving panel would read the
        // next pass's Z.
        for (CInstance* transition : game->Instances(kObject_obj_transition_next)) Command_InstanceDestroy(transition);
        if (Alive(*game, player)) Command_InstanceDestroy(player);
        game->Run(1);
    }
}

TEST_F(SetUpMenus, PlayerConfirmWithXInTheSameStepAlsoGoesBackToTheDifficulty) {
    struct Case {
        double gameMode;
        size_t transitions;
    } cases[] = {{0, 1u}, {1, 0u}};
    Command_InstanceDestroy(difficulty);
    game->Run(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameMode);
        Variable_Global_Set(kGlobal_gameMode, make_real(c.gameMode));
        CInstance* player = game->Create(kObject_obj_menu_player_new, 100, 100);
        // Both keys take effect here, in contrast to the difficulty panel, where a confirm makes
        // the X of its step count for nothing.
        ReleaseKeys(*game, {kZ, kX});
        EXPECT_EQ(SoundStarts(kSound_sfx_select), 1);
        // Mode 0 is turned into 1 by the start, while mode 1 starts nothing and is simply still 1.
        EXPECT_EQ(game->GlobalNumber(kGlobal_gameMode), 1);
        EXPECT_FALSE(Alive(*game, player));
        EXPECT_EQ(game->Instances(kObject_obj_transition_next).size(), c.transitions);
        CInstance* back = Only(*game, kObject_obj_menu_difficulty_new);
        ASSERT_NE(back, nullptr) << "the X of the confirming step opens a difficulty panel, also beside the transition";
        // One more step shows that the pair is stable: no second transition appears and the new
        // panel is not removed.
        game->Run(1);
        EXPECT_TRUE(Alive(*game, back)) << "it stays until the transition changes the room";
        EXPECT_EQ(game->Instances(kObject_obj_transition_next).size(), c.transitions);
        for (CInstance* transition : game->Instances(kObject_obj_transition_next)) Command_InstanceDestroy(transition);
        for (CInstance* panel : game->Instances(kObject_obj_menu_difficulty_new)) Command_InstanceDestroy(panel);
        game->Run(1);
    }
}

} // namespace
