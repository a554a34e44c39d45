// The main player's life in a running game: the fire timer and burst counter, the replay flags
// it records, the debug keys, contact with enemies, the bomb start, the 14-step death countdown
// and the change into the death sequence, and the shields that keep it invincible.
#include "game/player/Player_Fixture.h"

#include "world/Instance_Commands.h"

#include <cmath>
#include <string>

namespace {

// The tests drive one player step by step and read its counters, the instances it makes, the
// logged engine calls and the recorded replay row. The static helpers work on the fixture's shared
// game and call log, so their results depend on what has happened since the log was last cleared.
class PlayerLife : public PlayerFixture {
protected:
    static size_t Count(const char* prefix) { return Player_Calls({prefix}).size(); }
    // The second index is the control: 0 left, 1 right, 2 up, 3 down, 4 shot, 5 bomb, 6 focus.
    static double Flag(int row, int control) { return game->GlobalElement(kGlobal_replay, ArrayIndex(row, control)); }
    // Zeroes the row before pointing replayTimer at it, so a flag found there afterwards was
    // written by the steps that followed.
    static void ClearRow(int row) {
        for (int k = 0; k < 8; ++k) Player_SetGlobalAt(kGlobal_replay, ArrayIndex(row, k), 0);
        Player_SetGlobal(kGlobal_replayTimer, row);
    }
};

TEST_F(PlayerLife, TheFireTimerRunsTwentyCallsAfterOneHeldStepAndTheCounterRestartsOnlyFromRest) {
    CInstance* player = Spawn(kObject_obj_player_velkaA);
    Player_SetGlobal(kGlobal_pwr, 0); // two shots per main volley, on counts 0, 6, 12, 18
    Hold({kZ});
    // The held step sets the timer to 20 and uses one up at once, which is why 19 is read here.
    Steps(1);
    EXPECT_EQ(Player_Number(player, kSelf_shot), 0) << "a new burst starts at 0";
    EXPECT_EQ(Player_Number(player, kSelf_firedelay), 19);
    Hold({});
    // Nineteen more steps bring the counter from 0 to 19 and the timer from 19 to 0. With the held
    // step that makes twenty calls and four volleys of two, hence eight shots.
    Steps(19);
    EXPECT_EQ(Player_Number(player, kSelf_firedelay), 0);
    EXPECT_EQ(Player_Number(player, kSelf_shot), 19);
    EXPECT_EQ(Count("audio_play_sound(21,"), 4u);
    EXPECT_EQ(Of(kObject_obj_velka_shot).size(), 8u);
    // Count 24 is a multiple of six and would be a volley step, so the unchanged sound count shows
    // that the timer, not the counter, gates the fire.
    Steps(5);
    EXPECT_EQ(Count("audio_play_sound(21,"), 4u) << "no calls once the timer is out";
    EXPECT_EQ(Player_Number(player, kSelf_shot), 24) << "the counter keeps counting";

    // Taken up again while the timer runs: the count goes on.
    Hold({kZ});
    // The timer had run out, so this press starts a new burst and the counter drops from 24 to 0.
    Steps(1);
    EXPECT_EQ(Player_Number(player, kSelf_shot), 0);
    Hold({});
    Steps(3);
    Hold({kZ});
    // Three released steps took the counter to 3 with the timer still running, so this press
    // refreshes the timer and lets the counter go on to 4.
    Steps(1);
    EXPECT_EQ(Player_Number(player, kSelf_shot), 4);
    EXPECT_EQ(Player_Number(player, kSelf_firedelay), 19);
}

TEST_F(PlayerLife, LivePlayRecordsTheControlsThatActedIntoTheFramesRow) {
    Spawn(kObject_obj_player_velkaA);
    DropShields();
    // Type A notices a lost shield one step late, and no bomb starts while it is invincible, so
    // this step has to pass before X is pressed.
    Steps(1);
    ClearRow(7);
    Hold({kLeft, kDown, kShift, kZ, kX});
    Steps(1);
    const double expected[8] = {1, 0, 0, 1, 1, 1, 1, 0};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(Flag(7, k), expected[k]) << "control " << k;

    // A bomb held while one runs is not a bomb started: no flag.
    ClearRow(8);
    // The keys are still held from the step before, so the shot flag is written again while the
    // bomb flag stays 0.
    Steps(1);
    EXPECT_EQ(Flag(8, 5), 0);
    EXPECT_EQ(Flag(8, 4), 1);

    // During a replay nothing is written.
    SetMode("read");
    ClearRow(9);
    Steps(1);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(Flag(9, k), 0) << "control " << k;
    SetMode("write");
}

TEST_F(PlayerLife, DebugKeysRaisePowerByEightUntilTheCapAndAskForARestart) {
    Spawn(kObject_obj_player_velkaA);
    Player_SetGlobal(kGlobal_pwr, 100);
    Hold({kP});
    Steps(1);
    Hold({});
    Steps(1);
    EXPECT_EQ(game->GlobalNumber(kGlobal_pwr), 108);
    Player_SetGlobal(kGlobal_pwr, 128);
    Hold({kP, kR});
    Steps(1);
    Hold({});
    Steps(1);
    EXPECT_EQ(game->GlobalNumber(kGlobal_pwr), 128) << "136 is capped in the same step";
    EXPECT_EQ(Count("room_restart("), 1u);

    // The log isn't cleared in this test, so the restart count of 1 below is the one from the
    // first half.
    Player_SetGlobal(kGlobal_debugM, 0);
    Hold({kP, kR});
    Steps(1);
    Hold({});
    Steps(1);
    EXPECT_EQ(game->GlobalNumber(kGlobal_pwr), 128);
    EXPECT_EQ(Count("room_restart("), 1u) << "debugM 0: the keys do nothing";
}

TEST_F(PlayerLife, AHitCountsFourteenStepsWithOneSoundThenTheDeathSequenceTakesOver) {
    CInstance* player = Spawn(kObject_obj_player_velkaA);
    ASSERT_EQ(Of(kObject_obj_graze_hitbox).size(), 1u);
    // The flag alone starts the countdown; no enemy is needed, and the start shield from Spawn is
    // still up.
    Player_SetGlobal(kGlobal_playerDead, 1);
    for (int count = 1; count <= 13; ++count) {
        Steps(1);
        ASSERT_EQ(player->object_index, kObject_obj_player_velkaA) << "count " << count;
        EXPECT_EQ(Player_Number(player, kSelf_deathTimer), count);
    }
    // The hit sound once, at the options' volume itself (the voice is whatever the sound gave).
    const std::vector<std::string> sound = Player_Calls({"audio_play_sound(17", "audio_sound_gain("});
    ASSERT_EQ(sound.size(), 2u);
    EXPECT_EQ(sound[0], "audio_play_sound(17, 10, 0)");
    EXPECT_EQ(sound[1].substr(sound[1].size() - 9), ", 0.8, 0)") << sound[1];
    // The fourteenth step changes the object of the same instance, so the player pointer stays
    // valid and its variables can still be read. The change also resets the countdown and the dead
    // flag.
    Steps(1);
    EXPECT_EQ(player->object_index, kObject_obj_death_control);
    EXPECT_EQ(Player_Number(player, kSelf_invincible), 1);
    EXPECT_EQ(Player_Number(player, kSelf_deathTimer), 0);
    EXPECT_EQ(game->GlobalNumber(kGlobal_playerDead), 0);
    EXPECT_TRUE(Of(kObject_obj_graze_hitbox).empty());
}

TEST_F(PlayerLife, ContactWithAnEnemyKillsOnlyWithoutAShield) {
    // Type B tests the shield a second time within its Step. Type A would still count as
    // invincible on the step after DropShields, and the death would come one step later.
    CInstance* player = Spawn(kObject_obj_player_velkaB);
    game->Create(kObject_obj_ninae_inbetw_n1, player->x, player->y);
    Steps(3);
    EXPECT_EQ(game->GlobalNumber(kGlobal_playerDead), 0) << "the start shield";
    DropShields();
    Steps(1);
    EXPECT_EQ(game->GlobalNumber(kGlobal_playerDead), 1) << "B's Step sees the shield gone at once";
    EXPECT_EQ(Player_Number(player, kSelf_deathTimer), 1);
}

TEST_F(PlayerLife, ABombStartMakesTheShieldAndTheShotTypesBombAndCostsOne) {
    struct Case {
        int32_t player, bomb;
    };
    for (const Case c : {Case{kObject_obj_player_velkaA, kObject_obj_velkaA_bomb_control},
                         Case{kObject_obj_player_velkaB, kObject_obj_velkaB_bomb_control},
                         Case{kObject_obj_player_velkaC, kObject_obj_velkaC_bomb}}) {
        CInstance* player = Spawn(c.player);
        Hold({kX});
        Steps(2);
        EXPECT_EQ(game->GlobalNumber(kGlobal_bombs), 3) << "no bomb under the start shield";
        // X is released before the shields go; otherwise the bomb would start as soon as
        // invincibility ends, before the countdown below is under way.
        Hold({});
        DropShields();
        Steps(1);
        Player_SetGlobal(kGlobal_playerDead, 1);
        // Five steps bring the countdown to 5 of 14, so the bomb on the next step comes while the
        // death can still be undone.
        Steps(5);
        ASSERT_EQ(Player_Number(player, kSelf_deathTimer), 5);
        // Left is pressed together with X so that the position before the move differs from the
        // one after it, which shows where the bomb is made.
        Hold({kX, kLeft});
        Steps(1);
        ASSERT_EQ(Of(kObject_obj_shield_bomb).size(), 1u) << c.player;
        ASSERT_EQ(Of(c.bomb).size(), 1u) << c.player;
        for (CInstance* made : {Of(kObject_obj_shield_bomb)[0], Of(c.bomb)[0]}) {
            EXPECT_EQ(made->x, player->x) << "made where the player moved to";
            EXPECT_EQ(made->y, player->y);
        }
        EXPECT_TRUE(Of(kObject_obj_velkaA_bomb_control).size() ==
                    (c.bomb == kObject_obj_velkaA_bomb_control ? 1u : 0u));
        EXPECT_EQ(game->GlobalNumber(kGlobal_bombs), 2);
        // The count is taken afresh for each shot type, so it relies on Spawn starting with an
        // empty call log; otherwise the second case would find 2.
        EXPECT_EQ(Count("audio_play_sound(0, 10, 0)"), 1u);
        EXPECT_EQ(Player_Number(player, kSelf_invincible), 1);
        EXPECT_EQ(game->GlobalNumber(kGlobal_playerDead), 0) << "the bomb saves the player";
        EXPECT_EQ(Player_Number(player, kSelf_deathTimer), 0);
        // X is still held here, so a bomb that could start while another runs would cost a second
        // one.
        Steps(3);
        EXPECT_EQ(game->GlobalNumber(kGlobal_bombs), 2) << "one bomb at a time";
        EXPECT_EQ(player->object_index, c.player);
    }
}

TEST_F(PlayerLife, ShieldsTurnFadeAndEndOnTheirStep) {
    struct Case {
        int32_t object;
        int fadeAfter, end;
    };
    for (const Case c : {Case{kObject_obj_shield_start, 70, 120}, Case{kObject_obj_shield_bomb, 250, 300}}) {
        // Without the settling step, the start shield's age equals the number of steps run below.
        CInstance* player = Spawn(kObject_obj_player_velkaA, 320, 416, false);
        if (c.object == kObject_obj_shield_bomb) {
            DropShields();
            game->Create(kObject_obj_shield_bomb, 0, 0);
        }
        CInstance* shield = Of(c.object).back();
        // A full turn in 45 steps is 8 degrees a step.
        Steps(45);
        EXPECT_EQ(shield->image_angle, 360);
        EXPECT_EQ(shield->x, player->x);
        Steps(c.fadeAfter - 45);
        EXPECT_EQ(shield->image_alpha, 1);
        // The fade lasts 50 steps for both shields, 0.02 a step, so 25 steps leave half. The
        // comparison has a tolerance because the repeated subtraction isn't exact.
        Steps(25);
        EXPECT_NEAR(shield->image_alpha, 0.5, 1e-5);
        // This stops one step short of the end: for the start shield, 45 + 25 + 25 + 24 = 119 of
        // 120.
        Steps(c.end - c.fadeAfter - 26);
        EXPECT_EQ(Of(c.object).size(), 1u) << "alive on step " << c.end - 1;
        Steps(1);
        EXPECT_TRUE(Of(c.object).empty()) << "gone on step " << c.end;
    }
}

TEST_F(PlayerLife, InvincibleFollowsTheShieldsAndTheSecondTestOfBAndCSeesTheEndAtOnce) {
    for (int32_t object : {kObject_obj_player_velkaA, kObject_obj_player_velkaB, kObject_obj_player_velkaC}) {
        CInstance* player = Spawn(object, 320, 416, false);
        Steps(119);
        EXPECT_EQ(Player_Number(player, kSelf_invincible), 1);
        Steps(1); // the start shield ends in its Step, before the player's
        // Type A still holds the result of a test made before the shield ended in this step, so it
        // stays invincible for one step longer than B and C.
        EXPECT_EQ(Player_Number(player, kSelf_invincible), object == kObject_obj_player_velkaA ? 1 : 0) << object;
        Steps(1);
        EXPECT_EQ(Player_Number(player, kSelf_invincible), 0) << object;
    }
}

TEST_F(PlayerLife, APauseStopsTheStepButNotTheShieldTest) {
    CInstance* player = Spawn(kObject_obj_player_velkaA);
    Player_SetGlobal(kGlobal_pause, 1);
    Hold({kLeft, kZ, kShift});
    const float angle = player->image_angle;
    // 130 steps exceed the shield's life of 120, so finding the player still invincible proves
    // that the shield's own count stood still.
    Steps(130);
    EXPECT_EQ(player->x, 320);
    EXPECT_EQ(player->image_angle, angle);
    EXPECT_EQ(Player_Number(player, kSelf_focusTime), 0);
    EXPECT_EQ(Player_Number(player, kSelf_firedelay), 0);
    EXPECT_EQ(Player_Number(player, kSelf_invincible), 1) << "the start shield is paused too";
    Player_SetGlobal(kGlobal_pause, 0);
}

TEST_F(PlayerLife, ADialogueHoldsFireAndBombsButNotTheBurstUnderWay) {
    CInstance* player = Spawn(kObject_obj_player_velkaA);
    // The shield has to be gone first, or it and not the dialogue would be what holds back the
    // bomb.
    DropShields();
    Hold({kZ});
    Steps(1);
    ASSERT_EQ(Player_Number(player, kSelf_firedelay), 19);
    game->Create(kObject_dialogue_parent, 0, 0);
    ClearRow(3);
    Hold({kZ, kX});
    // Had the held Z counted, the timer would read 19 after every step; instead it runs down from
    // 19 to 14.
    Steps(5);
    EXPECT_EQ(Player_Number(player, kSelf_firedelay), 14) << "not refreshed, still running";
    EXPECT_EQ(Flag(3, 4), 0);
    EXPECT_EQ(Flag(3, 5), 0);
    EXPECT_EQ(game->GlobalNumber(kGlobal_bombs), 3);
    EXPECT_TRUE(Of(kObject_obj_velkaA_bomb_control).empty());
}

TEST_F(PlayerLife, ReleasingF1WritesTheSnapshotAlsoWhilePaused) {
    constexpr int kF1 = 112;
    for (int32_t object : {kObject_obj_player_velkaA, kObject_obj_player_velkaB, kObject_obj_player_velkaC}) {
        Spawn(object);
        Player_SetGlobal(kGlobal_pause, 1);
        // The key is held across a whole step before the release, so a snapshot taken on the press
        // would already show in the log.
        game->KeyDown(kF1);
        Steps(1);
        EXPECT_TRUE(Player_Calls({"action_snapshot("}).empty()) << "not on the press";
        game->KeyUp(kF1);
        Steps(1);
        EXPECT_EQ(Player_Calls({"action_snapshot("}), std::vector<std::string>{"action_snapshot(\"snapshot.png\")"})
            << object;
        Player_SetGlobal(kGlobal_pause, 0);
    }
}

} // namespace
