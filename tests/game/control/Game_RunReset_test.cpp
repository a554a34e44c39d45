// The run reset of the game room (obj_resetVar) and the sound-group keeper (obj_control_part).
#include "game/Game_Harness.h"

#include "Game_Assets.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(GameRunReset, TheGameRoomStartsEveryRunFromTheStartValues) {
    // The settings say no debug; the high score lives under a key that Game Start never reads.
    HarnessOptions options;
    options.saveFiles = {{"config.ini", "[debug]\r\ndebug=\"0\"\r\n[score]\r\nhigh=\"4321\"\r\n"
                                        "[highscore]\r\nvalue=\"99\"\r\n"}};
    GameHarness game(options);
    ASSERT_TRUE(game.Start()) << game.Log();
    EXPECT_EQ(game.GlobalNumber(kGlobal_highScore), 99);
    EXPECT_EQ(game.GlobalNumber(kGlobal_debugM), 0);
    EXPECT_EQ(game.BuiltinGlobal("lives"), 4);
    // A run in progress: values the reset puts back, and ones it leaves.
    for (GlobalSlot slot : {kGlobal_bombs, kGlobal_pwr, kGlobal_graze, kGlobal_pause, kGlobal_multiplier,
                            kGlobal_scriptEnd, kGlobal_difficulty, kGlobal_playerChoice, kGlobal_counter}) {
        Variable_Global_Set(slot, make_real(7));
    }
    RValue flag = make_real(1);
    RValue_ArraySet(Variable_Global_Ref(kGlobal_extendFlag), flag, 3);

    game.RequestRoom(kRoom_rm_game);
    game.Run(1);
    ASSERT_EQ(game.Room(), kRoom_rm_game);
    EXPECT_EQ(game.GlobalNumber(kGlobal_bombs), 3);
    EXPECT_EQ(game.GlobalNumber(kGlobal_pwr), 128);
    EXPECT_EQ(game.GlobalNumber(kGlobal_graze), 0);
    EXPECT_EQ(game.GlobalNumber(kGlobal_pause), 0);
    EXPECT_EQ(game.GlobalNumber(kGlobal_multiplier), 1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_scriptEnd), 0);
    EXPECT_EQ(game.GlobalElement(kGlobal_extendFlag, 3), 0);
    // The cancel-item count sets when the point value rises: a replay, which records only input,
    // must start it where its recording did.
    EXPECT_EQ(game.GlobalNumber(kGlobal_counter), 0);
    EXPECT_EQ(game.BuiltinGlobal("lives"), 10);
    EXPECT_EQ(game.BuiltinGlobal("score"), 0);
    EXPECT_EQ(game.GlobalNumber(kGlobal_debugM), 1) << "debug features are on in every game";
    EXPECT_EQ(game.GlobalNumber(kGlobal_highScore), 4321) << "read from score/high";
    EXPECT_EQ(game.GlobalNumber(kGlobal_difficulty), 7) << "the menus' choices stay";
    EXPECT_EQ(game.GlobalNumber(kGlobal_playerChoice), 7);
    const std::vector<CInstance*> reset = game.Instances(kObject_obj_resetVar);
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(as_real(GameHarness::Variable(reset[0], kSelf_pausable)), 0);
    EXPECT_EQ(as_real(GameHarness::Variable(reset[0], kSelf_i)), 6) << "its loop counter";
    EXPECT_TRUE(game.Errors().empty()) << game.Log();
}

TEST(GameRunReset, TheKeeperAsksForTheEffectsGroupInEveryStepItIsNotLoaded) {
    // The audio-group calls are recorded, not made: the group never reads as loaded.
    HarnessOptions options;
    options.builtins = Harness_Recording({"audio_group_is_loaded", "audio_group_load", "audio_group_unload"});
    GameHarness game(options);
    ASSERT_TRUE(game.Start()) << game.Log();
    game.RequestRoom(kRoom_rm_menu);
    game.Run(1);
    Harness_CallLog().clear();
    game.Run(3);
    const std::vector<std::string>& log = Harness_CallLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "audio_group_is_loaded(1)"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "audio_group_load(1)"), 3);
    const std::vector<CInstance*> keeper = game.Instances(kObject_obj_control_part);
    ASSERT_EQ(keeper.size(), 1u);
    EXPECT_EQ(as_real(GameHarness::Variable(keeper[0], kSelf_pausable)), 0);
    // Game end unloads the group after freeing the particle set-up.
    Harness_CallLog().clear();
    game.RequestRestart();
    game.Run(1);
    EXPECT_NE(std::find(log.begin(), log.end(), "audio_group_unload(1)"), log.end());
}

} // namespace
