// The value controller (multiplier timer, decay, bounds, extends) and the bullet counter.
#include "game/Game_RoomFixture.h"

#include "Game_Assets.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts chosen numbers into the game's globals, runs a counted number of steps and compares the
// globals, or the logged draw calls, with a table of expected results. The helpers write the score
// and the extend flags, and the fixture clears the field before each case. Cases follow one
// another in the same running room, so one that pauses the game, hides instances or destroys the
// HUD puts that back before it ends.
void SetScore(double score) {
    SetBuiltinGlobal("score", score);
}

// Clears all six flags before setting the listed ones, so the result never depends on what an
// earlier row left: {0, 2} gives 1, 0, 1, 0, 0, 0.
void SetFlags(std::initializer_list<int> paid) {
    for (int n = 0; n < 6; ++n) {
        RValue flag = make_real(0);
        RValue_ArraySet(Variable_Global_Ref(kGlobal_extendFlag), flag, n);
    }
    for (int n : paid) {
        RValue flag = make_real(1);
        RValue_ArraySet(Variable_Global_Ref(kGlobal_extendFlag), flag, n);
    }
}

class GameMultiplier : public GameRoomSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(game_->Instances(kObject_transition_parent).empty());
        // A boss a case made leaves its attack's countdown and its health bar behind, so they go
        // with the boss.
        for (int32_t object :
             {kObject_boss_parent, kObject_dialogue_parent, kObject_bullet_parent, kObject_familiar_parent,
              kObject_obj_item_point, kObject_obj_timer_boss, kObject_obj_boss_drawhud}) {
            for (CInstance* instance : game_->Instances(object)) Command_InstanceDestroy(instance);
        }
        SetScore(0);
        SetFlags({});
        // One step on the emptied field brings the controllers up to date, so that the instance
        // count, for one, no longer includes what was just destroyed.
        game_->Run(1);
    }
};

// Each row is one step from a given timer and multiplier. The multiplier sinks only in a step that
// begins with an empty timer: 0.5 runs out to 0 and leaves 2 alone, while a start at 0 gives
// 1.995.
TEST_F(GameMultiplier, TheTimerRunsDownThenTheMultiplierSinksWithinItsBounds) {
    GameHarness& game = *game_;
    struct Case {
        const char* what;
        double multTimer, multiplier;
        int32_t present; // an instance of this object during the step, or -1
        double timerAfter, multiplierAfter;
    };
    // The bounds apply after the step's own change: a timer of 400 ends at 300, not 299.5, and
    // 1.003 would sink to 0.998 but ends at 1.
    const Case cases[] = {
        {"timer runs down", 1, 2, -1, 0.5, 2},
        {"timer runs out", 0.5, 2, -1, 0, 2},
        {"empty timer: the multiplier sinks", 0, 2, -1, 0, 1.995},
        {"half rate during a boss attack", 10, 2, kObject_obj_test_sorro, 9.75, 2},
        {"held full during the dialogue", 5, 3, kObject_obj_stage0_dialogue, 300, 3},
        {"held full during a transition", 5, 3, kObject_obj_transition_nextStage, 300, 3},
        {"sinking below 1 is raised to 1", 0, 1.003, -1, 0, 1},
        {"at 1 it stays", 0, 1, -1, 0, 1},
        {"above 10 is cut", 100, 11.5, -1, 99.5, 10},
        {"a timer above 300 is cut", 400, 2, -1, 300, 2},
        {"a negative timer is emptied", -5, 2, -1, 0, 1.995},
    };
    for (const Case& c : cases) {
        // Created before the globals are written, so the step starts from the row's numbers
        // whatever the creation did to them.
        CInstance* present = c.present >= 0 ? game.Create(c.present, -100, -100) : nullptr;
        SetGlobalNumber(kGlobal_multTimer, c.multTimer);
        SetGlobalNumber(kGlobal_multiplier, c.multiplier);
        game.Run(1);
        EXPECT_DOUBLE_EQ(game.GlobalNumber(kGlobal_multTimer), c.timerAfter) << c.what;
        EXPECT_DOUBLE_EQ(game.GlobalNumber(kGlobal_multiplier), c.multiplierAfter) << c.what;
        // Left alive, the dialogue or transition object would hold the timer at 300 in the
        // following rows too.
        if (present != nullptr) Command_InstanceDestroy(present);
    }
    // A full timer lasts 600 steps, then the multiplier falls 0.005 a step.
    SetGlobalNumber(kGlobal_multTimer, 300);
    SetGlobalNumber(kGlobal_multiplier, 3);
    // 300 at 0.5 a step is exactly 600 steps; the last of them empties the timer but does not yet
    // lower the multiplier.
    game.Run(600);
    EXPECT_DOUBLE_EQ(game.GlobalNumber(kGlobal_multTimer), 0);
    EXPECT_DOUBLE_EQ(game.GlobalNumber(kGlobal_multiplier), 3);
    game.Run(10);
    // Ten steps take off 0.05. Each subtraction of 0.005 rounds a little, hence a tolerance wider
    // than in the one-step rows.
    EXPECT_NEAR(game.GlobalNumber(kGlobal_multiplier), 2.95, 1e-9);
    EXPECT_TRUE(game.Errors().empty()) << game.Log();
}

// A threshold is paid when the score has reached it and its flag is still 0; paying sets the flag,
// so it cannot pay twice. With ten bombs the flag is set all the same and the stock stays at ten.
TEST_F(GameMultiplier, EachScoreThresholdPaysOneBombOncePerStep) {
    GameHarness& game = *game_;
    SetGlobalNumber(kGlobal_multTimer, 300);
    struct Case {
        const char* what;
        double score, bombs;
        // Does not own its numbers: they live as long as the table below, so a Case copied out of
        // this test would be left with a dangling list.
        std::initializer_list<int> paidBefore;
        int steps;
        double bombsAfter;
        std::vector<double> flagsAfter;
    };
    // At 25000000 with 3 bombs, the first step pays flag 0 (4 bombs), the second pays flag 1 (5
    // bombs), and the third finds nothing more to pay.
    const Case cases[] = {
        {"below the first threshold", 9999999, 3, {}, 1, 3, {0, 0, 0, 0, 0, 0}},
        {"the first threshold with nine bombs", 10000000, 9, {}, 1, 10, {1, 0, 0, 0, 0, 0}},
        {"a full stock spends the threshold", 20000000, 10, {0}, 1, 10, {1, 1, 0, 0, 0, 0}},
        {"one threshold a step", 25000000, 3, {}, 1, 4, {1, 0, 0, 0, 0, 0}},
        {"caught up in the next step", 25000000, 3, {}, 3, 5, {1, 1, 0, 0, 0, 0}},
        {"69 million is the last", 69000000, 0, {0, 1, 2, 3, 4}, 1, 1, {1, 1, 1, 1, 1, 1}},
        {"all six paid", 99000000, 0, {0, 1, 2, 3, 4, 5}, 2, 0, {1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SetScore(c.score);
        SetGlobalNumber(kGlobal_bombs, c.bombs);
        SetFlags(c.paidBefore);
        game.Run(c.steps);
        EXPECT_EQ(game.GlobalNumber(kGlobal_bombs), c.bombsAfter) << c.what;
        for (int n = 0; n < 6; ++n)
            EXPECT_EQ(game.GlobalElement(kGlobal_extendFlag, n), c.flagsAfter[n]) << c.what << " " << n;
    }
    // Paused, nothing is paid; the first running step pays.
    SetScore(10000000);
    SetGlobalNumber(kGlobal_bombs, 2);
    SetFlags({});
    // Deliberately above the bound of 10: a single running step would cut it, so a value still at
    // 11 shows that the controller stood still.
    SetGlobalNumber(kGlobal_multiplier, 11);
    PauseWithKey(game);
    game.Run(2);
    EXPECT_EQ(game.GlobalNumber(kGlobal_bombs), 2);
    EXPECT_EQ(game.GlobalNumber(kGlobal_multiplier), 11) << "nothing changes while paused";
    CloseMenus(game);
    // The same step lifts the pause, pays the waiting threshold (2 to 3 bombs) and cuts the
    // multiplier from 11 to 10.
    game.Run(1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_pause), 0);
    EXPECT_EQ(game.GlobalNumber(kGlobal_bombs), 3);
    EXPECT_EQ(game.GlobalNumber(kGlobal_multiplier), 10);
}

// Five basic bullets, two stage bullets and two familiars make 9; the four items would make it 13
// if they were counted.
TEST_F(GameMultiplier, TheBulletCounterCountsBulletsAndFamiliarsAtTheStartOfTheStep) {
    GameHarness& game = *game_;
    for (int n = 0; n < 5; ++n) game.Create(kObject_obj_bullet_basic, 100 + n, 100);
    for (int n = 0; n < 2; ++n) game.Create(kObject_obj_bullet_stage0, 100, 200 + n);
    game.Create(kObject_obj_fam_sorro_non, 300, 100);
    game.Create(kObject_obj_fam_sorro_sp2, 300, 200); // through familiar_hitbox_parent
    for (int n = 0; n < 4; ++n) game.Create(kObject_obj_item_point, 200, 100 + n);
    EXPECT_NE(game.GlobalNumber(kGlobal_instcount), 9) << "counted only at the next Begin Step";
    game.Run(1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_instcount), 9) << "items are not counted";
    // Paused, it still follows the live instances.
    PauseWithKey(game);
    // Removing the five basic bullets from 9 leaves 4: two stage bullets and two familiars.
    for (CInstance* bullet : game.Instances(kObject_obj_bullet_basic)) Command_InstanceDestroy(bullet);
    game.Run(1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_instcount), 4);
    CloseMenus(game);
    game.Run(1);
}

// With debug on, the step must log exactly these three calls in this order; with it off, none. The
// log is cleared just before the step, so calls made while preparing the room do not count.
TEST_F(GameMultiplier, TheBulletCounterSetsTheDebugDrawStateOnlyInDebugMode) {
    GameHarness& game = *game_;
    for (double debug : {1.0, 0.0}) {
        SetGlobalNumber(kGlobal_debugM, debug);
        // Without the HUD, and with the player's graze box and the stage's background hidden, the
        // counter is the room's only drawing.
        for (CInstance* hud : game.Instances(kObject_obj_hud)) Command_InstanceDestroy(hud);
        for (CInstance* box : game.Instances(kObject_obj_graze_hitbox)) box->visible = 0;
        for (CInstance* background : game.Instances(kObject_obj_stage0_background)) background->visible = 0;
        Harness_CallLog().clear();
        game.Run(1);
        std::vector<std::string> draws;
        for (const std::string& call : Harness_CallLog()) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (call.rfind("draw_", 0) == 0) draws.push_back(call);
        }
        const std::vector<std::string> expected =
            debug == 1
                ? std::vector<std::string>{"draw_set_halign(1)", "draw_set_font(11)", "draw_set_colour(16777215)"}
                : std::vector<std::string>{};
        EXPECT_EQ(draws, expected) << "debugM " << debug;
    }
    // Undoes the hiding and replaces the destroyed HUD, since later cases use the same room.
    for (CInstance* box : game.Instances(kObject_obj_graze_hitbox)) box->visible = 1;
    for (CInstance* background : game.Instances(kObject_obj_stage0_background)) background->visible = 1;
    game.Create(kObject_obj_hud, 0, 0);
}

} // namespace
