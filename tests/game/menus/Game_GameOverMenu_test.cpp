// The game-over menu: the entries of each mode, Continue (main game only; the score keeps the
// count of continues), Save to Replay gated by the score's last digit, Retry and R, Return to
// Title, and a Z held when the menu opens.
#include "game/menus/Menu_TestSupport.h"

#include "Game_Code.h"

#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "game/Game_Keys.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own game, started in the game room and released with the fixture. TearDown
// fails a test whose run left errors behind, even when its own checks passed.
class GameOverMenu : public testing::Test {
protected:
    void SetUp() override {
        game = StartInRoom(kRoom_rm_game);
        ASSERT_EQ(game->Room(), kRoom_rm_game) << game->Log();
    }
    void TearDown() override { EXPECT_TRUE(game->Errors().empty()) << game->Log(); }

    // What the game-over controller does at the end of a run.
    CInstance* Open(const char* mode, double gameMode, double score) {
        // Mode, game mode, pause and score are set before the menu is created, so that its
        // creation already sees the end of the run; setting them afterwards would test a different
        // opening.
        SetMode(mode);
        Variable_Global_Set(kGlobal_gameMode, make_real(gameMode));
        Variable_Global_Set(kGlobal_pause, make_real(1));
        SetScore(score);
        return game->Create(kObject_obj_menu_gameOver, 196, 256);
    }
    void SetScore(double score) {
        // The score is a built-in variable and is set through an instance, and any one will do. At
        // least one must exist, because front() on an empty list is undefined.
        CInstance* any = game->AllInstances().front();
        ::game::SetBuiltinVariable(any, "score", Local(score));
    }
    double Lives() const { return game->BuiltinGlobal("lives"); }
    // Selects an entry and confirms it.
    void Choose(CInstance* menu, double entry) {
        // The cursor is set directly, so the caller must know the numbering of the mode. In
        // "write" 0 is Continue, 1 Save to Replay, 2 Return to Title and 3 Retry; in "read" 0 is
        // Return to Title and 1 Retry.
        Variable_Instance_Set(menu, kSelf_menuPos, make_real(entry));
        ReleaseKeys(*game, {kZ});
    }

    std::unique_ptr<GameHarness> game;
};

TEST_F(GameOverMenu, CreateEndsTheScriptAndRemovesThePauseController) {
    // The controller has to be there first, or finding none at the end would prove nothing. The
    // globals are checked right after the creation, the removal after one step.
    ASSERT_EQ(game->Instances(kObject_obj_pauseControl).size(), 1u);
    CInstance* menu = Open("write", 0, 0);
    EXPECT_EQ(game->GlobalNumber(kGlobal_scriptEnd), 1);
    EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 1);
    EXPECT_EQ(Number(menu, kSelf_alreadyPressed), 0);
    game->Run(1);
    EXPECT_TRUE(game->Instances(kObject_obj_pauseControl).empty());
}

TEST_F(GameOverMenu, EntriesWrapInEachLayout) {
    struct Case {
        const char* mode;
        double from;
        int key;
        double to;
    };
    // "write" has four entries and "read" has two, so the same Up from 0 lands on 3 in one and on
    // 1 in the other.
    const Case cases[] = {{"write", 3, kDown, 0}, {"write", 0, kUp, 3}, {"read", 0, kUp, 1}, {"read", 1, kDown, 0}};
    for (const Case& c : cases) {
        CInstance* menu = Open(c.mode, 0, 0);
        Variable_Instance_Set(menu, kSelf_menuPos, make_real(c.from));
        ReleaseKeys(*game, {c.key});
        EXPECT_EQ(Number(menu, kSelf_menuPos), c.to) << c.mode << " " << c.from;
        Command_InstanceDestroy(menu);
        game->Run(1);
    }
}

TEST_F(GameOverMenu, ZHeldWhenTheMenuOpensIsNotAConfirm) {
    // Z goes down one step before the menu opens, so the creation finds it held and sets
    // alreadyPressed. Letting go then clears that mark instead of confirming.
    game->KeyDown(kZ);
    game->Run(1);
    CInstance* menu = Open("write", 1, 0);
    EXPECT_EQ(Number(menu, kSelf_alreadyPressed), 1);
    game->KeyUp(kZ);
    Harness_CallLog().clear();
    game->Run(1);
    EXPECT_EQ(SoundStarts(kSound_sfx_select), 0);
    EXPECT_EQ(Number(menu, kSelf_alreadyPressed), 0);
    ReleaseKeys(*game, {kZ});
    EXPECT_EQ(SoundStarts(kSound_sfx_select), 1) << "the next full press and release confirms";
}

TEST_F(GameOverMenu, ContinueIsRefusedOutsideTheMainGame) {
    // Entry and score are the same as in the next test, where Continue works; the game mode of 1
    // is what makes the difference here.
    CInstance* menu = Open("write", 1, 1234560);
    Choose(menu, 0);
    EXPECT_EQ(SoundStarts(kSound_sfx_plink), 1);
    EXPECT_TRUE(Alive(*game, menu));
    EXPECT_EQ(game->BuiltinGlobal("score"), 1234560);
    EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 1);
}

TEST_F(GameOverMenu, ContinueInTheMainGameRefillsAndRevivesTheDyingPlayer) {
    // The starting values differ from those a continue must set (40 to 128, 0 to 3, 3.5 to 1), so
    // the checks cannot pass on values that were left alone.
    Variable_Global_Set(kGlobal_pwr, make_real(40));
    Variable_Global_Set(kGlobal_bombs, make_real(0));
    Variable_Global_Set(kGlobal_multiplier, make_real(3.5));
    CInstance* dying = game->Create(kObject_obj_death_control, 300, 400);
    ASSERT_NE(dying, nullptr);
    CInstance* menu = Open("write", 0, 1234560);
    Choose(menu, 0);
    EXPECT_FALSE(Alive(*game, menu));
    EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 0);
    EXPECT_EQ(Lives(), 8);
    EXPECT_EQ(game->GlobalNumber(kGlobal_bombs), 3);
    EXPECT_EQ(game->GlobalNumber(kGlobal_pwr), 128);
    EXPECT_EQ(game->GlobalNumber(kGlobal_multiplier), 1);
    // 1234560 becomes 1: the points are dropped and the last digit goes from 0 to 1. A score in
    // that state is refused by Save to Replay.
    EXPECT_EQ(game->BuiltinGlobal("score"), 1) << "the last digit counts the continue";
    EXPECT_EQ(dying->visible, 0);
    EXPECT_EQ(Number(dying, kSelf_timer), 60);
}

TEST_F(GameOverMenu, SaveToReplayOnlyForAScoreNeverContinued) {
    struct Case {
        double score;
        bool opens;
    };
    // 1234561 ends in 1 and 15 ends in 5, so both are refused; 1234560 ends in 0 and opens the
    // popup. The 15 shows that any such digit counts, not just a 1.
    for (const Case& c : {Case{1234561, false}, Case{15, false}, Case{1234560, true}}) {
        SCOPED_TRACE(c.score);
        CInstance* menu = Open("write", 0, c.score);
        // Read after the menu opens, because a refusal must leave the lives as they are while
        // opening the popup sets them to 0.
        const double livesBefore = Lives();
        Choose(menu, 1);
        EXPECT_EQ(SoundStarts(kSound_sfx_plink), c.opens ? 0 : 1);
        EXPECT_EQ(game->Instances(kObject_obj_popup_replaySave).size(), c.opens ? 1u : 0u);
        EXPECT_EQ(Lives(), c.opens ? 0 : livesBefore);
        if (c.opens) {
            EXPECT_EQ(Number(Only(*game, kObject_obj_popup_replaySave), kSelf_menuId), menu->id);
        }
        for (CInstance* popup : game->Instances(kObject_obj_popup_replaySave)) Command_InstanceDestroy(popup);
        Command_InstanceDestroy(menu);
        game->Run(1);
    }
}

TEST_F(GameOverMenu, RetryAndRRestartWithTheirLives) {
    struct Case {
        const char* mode;
        double entry;
        int key;
        double lives;
    };
    // The Z rows confirm Retry and expect 0 lives. The R rows leave the cursor on entry 0, which
    // is not Retry, and expect -2. Since R is released along with Z in the first two rows, their 0
    // also shows that the Retry entry wins.
    const Case cases[] = {{"write", 3, kZ, 0}, {"read", 1, kZ, 0}, {"write", 0, kR, -2}, {"read", 0, kR, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " key " + std::to_string(c.key));
        CInstance* menu = Open(c.mode, 0, 0);
        Variable_Instance_Set(menu, kSelf_menuPos, make_real(c.entry));
        // Retry and R together: one transition.
        ReleaseKeys(*game, {c.key, kR});
        EXPECT_FALSE(Alive(*game, menu));
        EXPECT_EQ(MenuTransitions(*game), 1u);
        EXPECT_EQ(game->Instances(kObject_obj_transition_next).size(), 1u);
        EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 0);
        EXPECT_EQ(Lives(), c.lives);
        // The transitions are removed so that the next row counts from none again.
        RemoveMenuTransitions(*game);
    }
}

TEST_F(GameOverMenu, ReturnToTitleLeavesTheMenuInPlace) {
    for (const char* mode : {"write", "read"}) {
        const bool writing = std::string(mode) == "write";
        CInstance* menu = Open(mode, 0, 0);
        Choose(menu, writing ? 2 : 0);
        EXPECT_TRUE(Alive(*game, menu)) << mode;
        EXPECT_EQ(game->Instances(kObject_obj_transition_menu).size(), 1u);
        EXPECT_EQ(Lives(), 0);
        EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 0);
        // The menu is still alive and could still answer R, so this checks that a restart is not
        // added to the transition already under way.
        ReleaseKeys(*game, {kR});
        EXPECT_EQ(MenuTransitions(*game), 1u) << "no second transition";
        Command_InstanceDestroy(menu);
        RemoveMenuTransitions(*game);
        game->Run(1);
    }
}

TEST_F(GameOverMenu, DrawsTheLayoutOfTheMode) {
    CInstance* menu = Open("read", 0, 0);
    // With the cursor on Retry, that entry is expected through plain draw_text and the other
    // through draw_text_colour. The menu stands at 196, 256, so the texts start 10 pixels to the
    // right and the second entry is 20 lower, at 276.
    Variable_Instance_Set(menu, kSelf_menuPos, make_real(1));
    Harness_CallLog().clear();
    game->Run(1);
    EXPECT_EQ(CountCalls("draw_text(206, 276, \"Retry\")"), 1);
    EXPECT_EQ(CallsStartingWith("draw_text_colour(206, 256, \"Return to Title\", 16777215").size(), 1u);
    EXPECT_TRUE(CallsStartingWith("draw_text_colour(206, 256, \"Continue\"").empty());
}

} // namespace
