// The death sequence: the ring, the respawn 110 unpaused steps after the hit with the bombs reset
// and the multiplier cut, the wait at game over and the return after a Continue.
#include "game/Game_RoomFixture.h"

#include "Game_Assets.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "game/Game_Keys.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Turns a player into the death controller and follows that one instance until a new player stands
// in its place. HitPlayer makes the change, the tests step the game, and the outcome is read from
// the controller's timer, the bomb and multiplier globals, the player instances and the recorded
// draw calls. The game is shared by the tests, so SetUp first removes the player or unfinished
// sequence that an earlier one left. Counts of draw calls cover the steps since the log was last
// cleared.
size_t Count(const std::string& prefix) {
    return CallsStarting(prefix).size();
}

class GameDeath : public GameRoomSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(game_->Instances(kObject_obj_transition).empty());
        // The death controller is found under player_parent too, so this also removes a sequence
        // that is still waiting.
        for (CInstance* instance : game_->Instances(kObject_player_parent)) Command_InstanceDestroy(instance);
        SetGlobalNumber(kGlobal_playerChoice, 0);
        // A filled timer keeps the multiplier from decaying by itself, so the changes checked
        // below come from the death.
        SetGlobalNumber(kGlobal_multTimer, 300);
        SetBuiltinGlobal("lives", 10);
        game_->Run(1);
    }
    // The chosen player, hit where it stands.
    static CInstance* HitPlayer(float x, float y) {
        CInstance* player = game_->Create(kObject_obj_player_velkaA, x, y);
        // The change keeps the instance and its id, so the returned pointer is the death sequence
        // itself. The last argument makes the change run the destroy and create events.
        Command_InstanceChange(player, kObject_obj_death_control, true);
        return player;
    }
};

TEST_F(GameDeath, AHitPlayerComesBack110StepsLaterWithThreeBombsAndTheMultiplierCut) {
    GameHarness& game = *game_;
    CInstance* death = HitPlayer(300, 200);
    ASSERT_EQ(death->object_index, kObject_obj_death_control);
    EXPECT_EQ(InstanceNumber(death, kSelf_pausable), 0);
    EXPECT_EQ(death->depth, -999);
    SetGlobalNumber(kGlobal_bombs, 1);
    SetGlobalNumber(kGlobal_multiplier, 2.5);
    // One step short of the respawn the bombs are still the 1 set above: the reset belongs to step
    // 110, not to the hit.
    game.Run(109);
    ASSERT_EQ(game.Instances(kObject_obj_death_control).size(), 1u);
    EXPECT_EQ(InstanceNumber(death, kSelf_timer), 109);
    EXPECT_EQ(game.GlobalNumber(kGlobal_bombs), 1);
    EXPECT_TRUE(game.Instances(kObject_obj_player_velkaA).empty());
    game.Run(1);
    EXPECT_TRUE(game.Instances(kObject_obj_death_control).empty());
    const std::vector<CInstance*> players = game.Instances(kObject_obj_player_velkaA);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->x, 320);
    EXPECT_EQ(players[0]->y, 416);
    EXPECT_EQ(game.GlobalNumber(kGlobal_bombs), 3);
    // The cut takes a fifth: 2.5 x 0.8 = 2.0.
    EXPECT_DOUBLE_EQ(game.GlobalNumber(kGlobal_multiplier), 2.0);
    EXPECT_EQ(game.BuiltinGlobal("lives"), 10) << "a death never costs a life";
    EXPECT_TRUE(game.Errors().empty()) << game.Log();
}

TEST_F(GameDeath, TheRingIsThreeInvertingBandsGrowingForSixtySteps) {
    GameHarness& game = *game_;
    CInstance* death = HitPlayer(320, 416);
    game.Run(9);
    Harness_CallLog().clear();
    game.Run(1);
    ASSERT_EQ(InstanceNumber(death, kSelf_timer), 10);
    EXPECT_EQ(Count("draw_set_blend_mode_ext(10, 1)"), 1u);
    EXPECT_EQ(Count("draw_primitive_begin(5)"), 3u);
    EXPECT_EQ(Count("draw_primitive_end()"), 3u);
    // The 122 vertices of a band are 61 pairs of an inner and an outer point, one pair every 6
    // degrees from 0 to 360 inclusive.
    EXPECT_EQ(Count("draw_vertex("), 3u * 122);
    // Angle 0 of each band: radii 160, 128 and 96 to 64 pixels further out.
    const std::vector<std::string>& log = Harness_CallLog();
    for (const char* first : {"draw_vertex(480, 416)", "draw_vertex(448, 416)", "draw_vertex(416, 416)"}) {
        // The search stops at the first match. (480, 416) is also an outer point of the innermost
        // band, so the check holds because the band of radius 160 is drawn before the one of
        // radius 96.
        auto at = std::find(log.begin(), log.end(), std::string(first));
        ASSERT_NE(at, log.end()) << first;
        ASSERT_NE(at + 1, log.end());
        // "draw_vertex(" is 12 characters long, so the conversion starts at the x value and ends
        // at the comma. For 480 the next entry must then be the outer point at 544.
        const double inner = std::stod(first + 12);
        EXPECT_EQ(*(at + 1), "draw_vertex(" + std::to_string(static_cast<int>(inner) + 64) + ", 416)");
    }
    // At 90 degrees (up the screen) radius 160 is the outer band's inner edge and the inner band's
    // outer edge; the closing angle 360 repeats angle 0.
    EXPECT_EQ(Count("draw_vertex(320, 256)"), 2u);
    EXPECT_EQ(Count("draw_vertex(480, 416)"), 4u);
    auto last = std::find(log.rbegin(), log.rend(), std::string("draw_primitive_end()"));
    ASSERT_NE(last, log.rend());
    // last is a reverse iterator, so last - 1 is the entry that comes after it in the log.
    EXPECT_EQ(*(last - 1), "draw_set_blend_mode(0)") << "normal blending after the ring";

    // While paused the ring stays at its size.
    game.Press(kEscape, game.StepCount(), game.StepCount() + 1);
    Harness_CallLog().clear();
    game.Run(5);
    EXPECT_EQ(InstanceNumber(death, kSelf_timer), 10);
    EXPECT_EQ(Count("draw_vertex(480, 416)"), 5u * 4);
    CloseMenus(game);
    // The paused steps did not count: 10 + 49 = 59, one short of the end of the ring.
    game.Run(49);
    EXPECT_EQ(InstanceNumber(death, kSelf_timer), 59);
    Harness_CallLog().clear();
    game.Run(1);
    EXPECT_EQ(Count("draw_primitive_begin("), 0u) << "nothing drawn from 60 on";
    game.Run(50);
    EXPECT_EQ(game.Instances(kObject_obj_death_control).size(), 0u) << "110 unpaused steps";
    EXPECT_EQ(game.Instances(kObject_obj_player_velkaA).size(), 1u);
}

TEST_F(GameDeath, TheChosenPlayerComesBackAtItsPlace) {
    GameHarness& game = *game_;
    struct Case {
        double choice;
        // A hidden controller stands for the return after a Continue: the player comes back at x
        // 236 instead of 320, and bombs and multiplier are left alone.
        bool visible;
        int32_t player; // -1: none
        float x;
    };
    const Case cases[] = {
        {0, true, kObject_obj_player_velkaA, 320},
        {1, true, kObject_obj_player_velkaB, 320},
        {2, true, kObject_obj_player_velkaC, 320},
        {3, true, kObject_obj_player_torvi, 320},
        {2, false, kObject_obj_player_velkaC, 236},
        {3, false, kObject_obj_player_torvi, 236},
        {7, true, -1, 0},
        {-1, false, -1, 0},
    };
    for (const Case& c : cases) {
        for (CInstance* instance : game.Instances(kObject_player_parent)) Command_InstanceDestroy(instance);
        game.Run(1);
        SetGlobalNumber(kGlobal_playerChoice, c.choice);
        SetGlobalNumber(kGlobal_bombs, 5);
        SetGlobalNumber(kGlobal_multiplier, 1.5);
        CInstance* death = HitPlayer(100, 100);
        death->visible = c.visible;
        // From 109 the single step below reaches 110, so a case does not have to run the whole
        // sequence.
        Variable_Instance_Set(death, kSelf_timer, make_real(109));
        game.Run(1);
        const std::string label = "choice " + std::to_string(c.choice) + (c.visible ? " visible" : " after Continue");
        // The Continue's bombs and multiplier stand; an ordinary death resets them.
        EXPECT_EQ(game.GlobalNumber(kGlobal_bombs), c.visible ? 3 : 5) << label;
        EXPECT_DOUBLE_EQ(game.GlobalNumber(kGlobal_multiplier), c.visible ? 1.2 : 1.5) << label;
        const std::vector<CInstance*> players = game.Instances(kObject_player_parent);
        // There is one instance in every case: the new player, or the controller itself. Choices 7
        // and -1 name no player, yet the visible controller with choice 7 still sets 3 bombs and
        // cuts the multiplier to 1.5 x 0.8 = 1.2.
        ASSERT_EQ(players.size(), 1u) << label;
        if (c.player < 0) {
            EXPECT_EQ(players[0], death) << label << ": nothing made, the sequence stays";
            EXPECT_EQ(InstanceNumber(death, kSelf_timer), 110) << label;
        } else {
            EXPECT_EQ(players[0]->object_index, c.player) << label;
            EXPECT_EQ(players[0]->x, c.x) << label;
            EXPECT_EQ(players[0]->y, 416) << label;
        }
    }
}

TEST_F(GameDeath, AtGameOverTheSequenceWaitsForTheContinue) {
    GameHarness& game = *game_;
    // Without the game-over controller, which would freeze the game first.
    for (CInstance* controller : game.Instances(kObject_obj_gameOverControl)) Command_InstanceDestroy(controller);
    CInstance* death = HitPlayer(200, 150);
    SetBuiltinGlobal("lives", -1);
    SetGlobalNumber(kGlobal_bombs, 0);
    SetGlobalNumber(kGlobal_multiplier, 5);
    // Running two steps beyond 110 shows that the cut is made once: 5 x 0.8 = 4, where a second
    // cut would give 3.2.
    game.Run(112);
    ASSERT_EQ(game.Instances(kObject_player_parent).size(), 1u);
    EXPECT_EQ(game.Instances(kObject_player_parent)[0], death);
    EXPECT_EQ(InstanceNumber(death, kSelf_timer), 112) << "the timer runs on";
    EXPECT_EQ(game.GlobalNumber(kGlobal_bombs), 3);
    EXPECT_DOUBLE_EQ(game.GlobalNumber(kGlobal_multiplier), 4);
    // The game-over menu's Continue.
    SetBuiltinGlobal("lives", 8);
    SetGlobalNumber(kGlobal_bombs, 3);
    SetGlobalNumber(kGlobal_multiplier, 1);
    death->visible = false;
    // From 60 it is 50 steps to the respawn: the 49 below stop at 109 and the one after them
    // brings the player back.
    Variable_Instance_Set(death, kSelf_timer, make_real(60));
    Harness_CallLog().clear();
    game.Run(49);
    EXPECT_EQ(Count("draw_primitive_begin("), 0u) << "no ring after a Continue";
    EXPECT_EQ(game.Instances(kObject_player_parent)[0], death);
    game.Run(1);
    const std::vector<CInstance*> players = game.Instances(kObject_player_parent);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->object_index, kObject_obj_player_velkaA);
    EXPECT_EQ(players[0]->x, 236);
    // Another cut would have left 0.8, so the value set by the Continue stands.
    EXPECT_DOUBLE_EQ(game.GlobalNumber(kGlobal_multiplier), 1);
}

} // namespace
