// The stage dialogue: the opening, the reveal speed, advancing with shot (a fresh press) or
// skip, the fight and the music it starts, the replay columns it writes and follows, pausing
// and drawing.
#include "game/stage/Stage_TestSupport.h"

#include "Game_Code.h"
#include "replay/Replay_Input.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

namespace {

constexpr int kShotKey = 90;
constexpr int kSkipKey = 17;

class StageDialogue : public StageSuite {
protected:
    CInstance* Open() {
        CInstance* dialogue = Game().Create(kObject_obj_stage0_dialogue, 232, 96);
        id_ = dialogue->id;
        return dialogue;
    }
    double Message() { return InstanceNumber(CInstance::Find(id_), kSelf_message_current); }
    double Characters() { return InstanceNumber(CInstance::Find(id_), kSelf_characters); }
    bool IsOpen() const { return Alive(*game_, id_); }
    // Holds a key for the next `steps` steps.
    void Hold(int key, int steps) { Game().Press(key, Game().StepCount(), Game().StepCount() + steps); }

    int32_t id_ = -1;
};

TEST_F(StageDialogue, CreateSetsTheFirstMessageAndTheLatch) {
    CInstance* dialogue = Open();
    EXPECT_EQ(InstanceNumber(dialogue, kSelf_message_length), 10);
    EXPECT_EQ(InstanceNumber(dialogue, kSelf_message_end), 4);
    EXPECT_EQ(InstanceNumber(dialogue, kSelf_advance), 1);
    EXPECT_TRUE(game::EqualsText(GameHarness::Variable(dialogue, kSelf_charCurrent), "velka"));
    EXPECT_TRUE(game::EqualsText(GameHarness::Variable(dialogue, kSelf_charEmotion), "ashamed"));
    EXPECT_TRUE(game::EqualsText(GameHarness::Variable(dialogue, kSelf_message_draw), ""));
}

TEST_F(StageDialogue, SkipHeldFromTheStartRunsThroughOnSteps11To15) {
    Open();
    Hold(kSkipKey, 16);
    Game().Run(10);
    EXPECT_EQ(Message(), 0);
    EXPECT_EQ(Count(kObject_obj_ninae_prefight), 0) << "no input during the opening";
    // Expected message index, boss entry and music after each step from 11 on.
    struct Case {
        double message;
        bool boss;
        bool music;
    };
    const Case cases[] = {{1, true, false}, {2, true, false}, {3, true, false}, {4, true, true}};
    for (const Case& c : cases) {
        Game().Run(1);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(Count(kObject_obj_ninae_prefight) == 1, c.boss);
        EXPECT_EQ(Count(kObject_obj_sorro_music) == 1, c.music);
        // Recorded as 1 and packed by the replay's End Step into its bit, 2^7.
        EXPECT_EQ(Game().GlobalElement(kGlobal_replay, game::Replay_FlagIndex(7)), 128) << "skip is recorded";
    }
    Game().Run(1);
    EXPECT_FALSE(IsOpen()) << "closed on step 15";
    EXPECT_EQ(Count(kObject_obj_ninae_prefight), 1);
    Game().Run(1);
    EXPECT_EQ(Count(kObject_obj_sorro_music), 1) << "one music however long";
    EXPECT_TRUE(Game().Errors().empty()) << Game().Log();
}

TEST_F(StageDialogue, AMessageRevealsThreeCharactersAStepAndFourWithShotHeld) {
    Open();
    Game().Run(10);
    const double plain[] = {3, 6, 9, 12};
    for (double expected : plain) {
        Game().Run(1);
        EXPECT_EQ(Characters(), expected);
    }
    EXPECT_TRUE(game::EqualsText(GameHarness::Variable(CInstance::Find(id_), kSelf_message_draw), "Who goes?!"));
    Game().Run(30);
    EXPECT_EQ(Message(), 0) << "a complete message waits for shot";
    Hold(kShotKey, 1);
    Game().Run(1);
    EXPECT_EQ(Message(), 1);
    EXPECT_EQ(Characters(), 0);
    // Message 1 is 3 characters: done in one step; the shot held since the advance does not
    // advance it until released and pressed again.
    Hold(kShotKey, 5);
    Game().Run(5);
    EXPECT_EQ(Message(), 1);
    EXPECT_EQ(Characters(), 4);
    Game().Run(1);
    Hold(kShotKey, 4);
    Game().Run(1);
    EXPECT_EQ(Message(), 2);
    // Message 2 (10 characters) with shot held: 4, 8, 12.
    const double held[] = {4, 8, 12};
    for (double expected : held) {
        Game().Run(1);
        EXPECT_EQ(Characters(), expected);
    }
    EXPECT_EQ(Message(), 2);
}

TEST_F(StageDialogue, ShotHeldFromBeforeTheDialogueDoesNotAdvanceTheFirstMessage) {
    Hold(kShotKey, 40);
    Open();
    Game().Run(40);
    EXPECT_EQ(Message(), 0);
    EXPECT_GE(Characters(), 10);
    Game().Run(1); // released for a step
    EXPECT_EQ(Message(), 0);
    Hold(kShotKey, 1);
    Game().Run(1);
    EXPECT_EQ(Message(), 1);
}

TEST_F(StageDialogue, AReleaseDuringTheRevealLetsAPressAdvanceOnTheStepItCompletes) {
    Open();
    Game().Run(11); // 3 characters, shot not held: the latch opens
    Hold(kShotKey, 2);
    Game().Run(1);
    EXPECT_EQ(Characters(), 7);
    Game().Run(1);
    EXPECT_EQ(Message(), 1) << "11 characters complete the message and the held shot advances it";
}

TEST_F(StageDialogue, PausedStepsNeitherAdvanceNorDraw) {
    Open();
    Game().Run(12);
    const double characters = Characters();
    Stage_SetPaused(true);
    Hold(kSkipKey, 20);
    Harness_CallLog().clear();
    Game().Run(20);
    EXPECT_EQ(Characters(), characters);
    EXPECT_EQ(Message(), 0);
    EXPECT_EQ(Stage_CallCount("draw_text(8, 390"), 0);
    EXPECT_EQ(Stage_CallCount("draw_sprite(" + std::to_string(kSprite_spr_dialog_box)), 0);
    Stage_SetPaused(false);
    Game().Run(1);
    EXPECT_EQ(Stage_CallCount("draw_text(8, 390"), 1);
}

TEST_F(StageDialogue, TheBoxOpensTwelveRowsAStepThenShowsPortraitsNameAndText) {
    WorldDoubles_Record({"draw_sprite_part", "draw_sprite_ext", "draw_sprite"});
    // Opened by the script, as in the game: drawn once before its first step, with the
    // speaker the Create sets (the player's portrait, which stays for message 0).
    CInstance* control = Game().Create(kObject_obj_stage0_control, 0, 0);
    game::SetSelf(control, kSelf_timer, 179);
    Game().Run(1);
    ASSERT_EQ(Count(kObject_obj_stage0_dialogue), 1);
    id_ = Only(kObject_obj_stage0_dialogue)->id;
    EXPECT_EQ(InstanceNumber(Only(kObject_obj_stage0_dialogue), kSelf_spritePro), kSprite_spr_portrait_velka);
    Game().Run(3);
    EXPECT_EQ(
        Stage_CallCount("draw_sprite_part(" + std::to_string(kSprite_spr_dialog_box) + ", 0, 0, 0, 640, 36, 0, 360)"),
        1);
    Game().Run(11);
    Harness_CallLog().clear();
    Game().Run(1);
    // Message 0 is spoken by the boss: its side in full colour, the player's side dimmed.
    const std::string velka = std::to_string(kSprite_spr_portrait_velka);
    const std::string sorro = std::to_string(kSprite_spr_portrait_sorro);
    EXPECT_TRUE(Logged("draw_sprite_ext(" + velka + ", 0, 0, 0, 1, 1, 0, 8421504, 1)"));
    EXPECT_TRUE(Logged("draw_sprite_ext(" + sorro + ", 0, 640, 0, 1, 1, 0, 16777215, 1)"));
    EXPECT_TRUE(Logged("draw_sprite(" + std::to_string(kSprite_spr_dialog_box) + ", 0, 0, 360)"));
    EXPECT_TRUE(Logged("draw_text(8, 368, \"Pello\")"));
    EXPECT_TRUE(Logged("draw_text(8, 390, \"Who goes?!\")"));
    // Message 1 is the player's, happy: frame 5 in full colour.
    Hold(kShotKey, 1);
    Game().Run(2);
    Harness_CallLog().clear();
    Game().Run(1);
    EXPECT_TRUE(Logged("draw_sprite_ext(" + velka + ", 5, 0, 0, 1, 1, 0, 16777215, 1)"));
    EXPECT_TRUE(Logged("draw_sprite_ext(" + sorro + ", 0, 640, 0, 1, 1, 0, 8421504, 1)"));
    EXPECT_TRUE(Logged("draw_text(8, 368, \"Velka\")"));
}

// Playback: the dialogue follows the recorded columns and ignores the live keys.
class StageDialogueReplay : public StageDialogue {
protected:
    static void SetUpTestSuite() {
        GameRoomSuite::SetUpTestSuite();
        // The replay controller would read a replay file; the test hands the frames in itself.
        DestroyAll(*game_, kObject_obj_control_replay);
        game::SetGlobal(kGlobal_mode, "read");
    }
    static void Frame(double shot, double skip) {
        for (int column = 0; column < 9; ++column) game::SetGlobalAt(kGlobal_repCurrent, column, 0);
        game::SetGlobalAt(kGlobal_repCurrent, 4, shot);
        game::SetGlobalAt(kGlobal_repCurrent, 7, skip);
    }
};

TEST_F(StageDialogueReplay, TheRecordedColumnsDriveTheDialogue) {
    Open();
    Frame(0, 0);
    Game().Run(14);
    EXPECT_EQ(Characters(), 12);
    Hold(kShotKey, 10);
    Hold(kSkipKey, 10);
    Game().Run(10);
    EXPECT_EQ(Message(), 0) << "live keys are not read during playback";
    Frame(1, 0);
    Game().Run(1);
    EXPECT_EQ(Message(), 1);
    Frame(0, 1);
    Game().Run(3);
    EXPECT_EQ(Message(), 4);
    Game().Run(1);
    EXPECT_FALSE(IsOpen());
}

} // namespace
