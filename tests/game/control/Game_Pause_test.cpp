// Pause and game-over freeze: what the two controllers open, what they park and give back, and
// what they refuse.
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

// The motion the freeze parks, as the instance holds it.
struct Motion {
    float image_speed, vspeed, hspeed, gravity, path_speed, timeline_speed;
    bool operator==(const Motion&) const = default;
};
Motion MotionOf(CInstance* instance) {
    return {instance->image_speed, instance->vspeed,     instance->hspeed,
            instance->gravity,     instance->path_speed, instance->timeline_speed};
}

// The game room with its loading screen over, and a pausable item in motion.
class GamePause : public ::testing::Test {
protected:
    void SetUp() override {
        game_ = std::make_unique<GameHarness>(GameRoom_Options());
        WorldDoubles_Attach(game_.get());
        ASSERT_TRUE(game_->Start()) << game_->Log();
        WorldDoubles_RecordSounds();
        game_->RequestRoom(kRoom_rm_game);
        game_->Run(151);
        ASSERT_TRUE(game_->Instances(kObject_obj_transition).empty());
        // A drifting item (it never falls) given every kind of motion the freeze parks.
        item_ = game_->Create(kObject_obj_item_piv, 200, 300);
        item_->SetHSpeed(3);
        item_->SetVSpeed(-2);
        item_->image_speed = 0.25f;
        item_->gravity = 0;
        item_->SetPathSpeed(1.5f);
        item_->timeline_speed = 2;
        // A fixture that takes no part: its motion goes on through a pause.
        fixture_ = game_->Instances(kObject_obj_screenShake).front();
        fixture_->SetHSpeed(1);
        game_->Run(1);
    }

    std::unique_ptr<GameHarness> game_;
    CInstance* item_ = nullptr;
    CInstance* fixture_ = nullptr;
};

TEST_F(GamePause, ThePauseKeyFreezesPausableInstancesAndTheMenuRestoresThemExactly) {
    GameHarness& game = *game_;
    const Motion moving = MotionOf(item_);
    const float itemX = item_->x, itemY = item_->y;
    const float fixtureX = fixture_->x;
    game.Press(kEscape, game.StepCount(), game.StepCount() + 1);
    Harness_CallLog().clear();
    game.Run(1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_pause), 1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_menuPause), 1);
    EXPECT_EQ(CallsStarting("audio_play_sound("), std::vector<std::string>{"audio_play_sound(16, 10, 0)"})
        << "the pause sound";
    const std::vector<CInstance*> menus = game.Instances(kObject_obj_menu_pause);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]->x, 196);
    EXPECT_EQ(menus[0]->y, 256);
    // Parked and zeroed; in the step of the key the item has not moved.
    EXPECT_EQ(MotionOf(item_), (Motion{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(item_->speed, 0);
    const InstanceSlot parked[] = {kSelf_prev_image_speed, kSelf_prev_vspeed,     kSelf_prev_hspeed,
                                   kSelf_prev_gravity,     kSelf_prev_path_speed, kSelf_prev_timeline_speed};
    const double expected[] = {0.25, -2, 3, 0, 1.5, 2};
    for (int n = 0; n < 6; ++n) EXPECT_EQ(InstanceNumber(item_, parked[n]), expected[n]) << n;
    EXPECT_EQ(item_->x, itemX);
    EXPECT_EQ(item_->y, itemY);
    EXPECT_EQ(RValue_Kind(GameHarness::Variable(fixture_, kSelf_prev_hspeed)), VALUE_UNSET) << "left alone";

    // Paused: the key does nothing more, the item stands still, the fixture moves on.
    game.Press(kEscape, game.StepCount() + 2, game.StepCount() + 3);
    game.Run(10);
    EXPECT_EQ(game.Instances(kObject_obj_menu_pause).size(), 1u);
    EXPECT_EQ(item_->x, itemX);
    EXPECT_EQ(item_->y, itemY);
    EXPECT_EQ(fixture_->x, fixtureX + 11);
    const double itemTimer = InstanceNumber(item_, kSelf_timer);

    // A pausable instance made while paused has nothing parked: resuming removes it.
    CInstance* late = game.Create(kObject_obj_item_point, 100, 100);
    const int32_t lateId = late->id;
    // The menu closes; the next Begin Step resumes.
    CloseMenus(game);
    game.Run(1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_pause), 0);
    EXPECT_EQ(MotionOf(item_), moving);
    EXPECT_EQ(item_->x, itemX + 3) << "moving again in the step of the resume";
    EXPECT_EQ(item_->y, itemY - 2);
    EXPECT_EQ(InstanceNumber(item_, kSelf_timer), itemTimer + 1);
    const std::vector<CInstance*> points = game.Instances(kObject_obj_item_point);
    EXPECT_TRUE(std::none_of(points.begin(), points.end(), [&](CInstance* i) { return i->id == lateId; }));
    EXPECT_TRUE(game.Errors().empty()) << game.Log();
}

TEST_F(GamePause, NoPauseWhileATransitionRuns) {
    GameHarness& game = *game_;
    CInstance* transition = game.Create(kObject_obj_transition_nextStage, 0, 0);
    game.Press(kEscape, game.StepCount(), game.StepCount() + 1);
    game.Run(2);
    EXPECT_EQ(game.GlobalNumber(kGlobal_pause), 0);
    EXPECT_TRUE(game.Instances(kObject_obj_menu_pause).empty());
    EXPECT_NE(item_->speed, 0);
    Command_InstanceDestroy(transition);
    DestroyAll(game, kObject_obj_transition);
    game.Run(1);
    game.Press(kEscape, game.StepCount(), game.StepCount() + 1);
    game.Run(1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_pause), 1) << "once the transition has gone";
    EXPECT_EQ(game.Instances(kObject_obj_menu_pause).size(), 1u);
}

TEST_F(GamePause, GameOverOpensItsMenuOnceInTheRoom) {
    GameHarness& game = *game_;
    const Motion moving = MotionOf(item_);
    Harness_CallLog().clear();
    Variable_Global_Set(kGlobal_scriptEnd, make_real(1));
    game.Run(1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_pause), 1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_menuPause), 1);
    ASSERT_EQ(game.Instances(kObject_obj_menu_gameOver).size(), 1u);
    EXPECT_TRUE(CallsStarting("audio_play_sound(").empty()) << "game over opens silently";
    EXPECT_EQ(MotionOf(item_), (Motion{0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(game.Instances(kObject_obj_menu_pause).empty());
    // The menu took the pause controller away: when it closes, the game-over controller thaws the
    // game and, with no control_parent left, never opens its menu again in this room, although the
    // stage has still ended; the pause key does nothing any more.
    EXPECT_TRUE(game.Instances(kObject_obj_pauseControl).empty());
    CloseMenus(game);
    game.Run(1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_pause), 0);
    EXPECT_EQ(MotionOf(item_), moving);
    const float itemX = item_->x;
    game.Press(kEscape, game.StepCount(), game.StepCount() + 1);
    game.Run(3);
    EXPECT_EQ(game.GlobalNumber(kGlobal_pause), 0);
    EXPECT_TRUE(game.Instances(kObject_obj_menu_gameOver).empty());
    EXPECT_TRUE(game.Instances(kObject_obj_menu_pause).empty());
    EXPECT_FLOAT_EQ(item_->x, itemX + 3 * 3) << "running on";
}

TEST_F(GamePause, ThePauseKeyInTheFirstStepOfGameOverOpensThePauseMenuFirst) {
    GameHarness& game = *game_;
    Variable_Global_Set(kGlobal_scriptEnd, make_real(0));
    game.Press(kEscape, game.StepCount(), game.StepCount() + 1);
    Variable_Global_Set(kGlobal_scriptEnd, make_real(1));
    game.Run(1);
    EXPECT_EQ(game.Instances(kObject_obj_menu_pause).size(), 1u);
    EXPECT_TRUE(game.Instances(kObject_obj_menu_gameOver).empty());
    CloseMenus(game);
    game.Run(1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_pause), 1);
    EXPECT_EQ(game.Instances(kObject_obj_menu_gameOver).size(), 1u) << "opened in the step of the resume";
}

} // namespace
