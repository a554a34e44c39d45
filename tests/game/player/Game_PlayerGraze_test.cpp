// The graze box in a running game: it follows the player, stays alone, awards the collection
// chain by its size when the window closes (and only after its cool-down), and draws the count
// and the window's bar.
#include "game/player/Player_Fixture.h"

#include <string>

namespace {

// These tests spawn a player together with its graze box, then set the box's cool-down and the
// chain globals by hand so that a payout can be timed to the step. The static box is filled by
// Ready, so a test that doesn't call Ready has to look up its own.
class PlayerGraze : public PlayerFixture {
protected:
    // A player whose box has run its first check and whose cool-down is over.
    static CInstance* Ready() {
        CInstance* player = Spawn(kObject_obj_player_velkaA, 300, 400);
        box = Of(kObject_obj_graze_hitbox).front();
        // The box's first check leaves a cool-down of 150; without this reset, a window closing in
        // the next few steps would pay nothing yet.
        Player_SetSelf(box, kSelf_bonusDuck, 0);
        Harness_CallLog().clear();
        return player;
    }
    // The chain's size is points plus power, and the window is counted in steps.
    static void Chain(double points, double power, double window) {
        Player_SetGlobal(kGlobal_bonusPt, points);
        Player_SetGlobal(kGlobal_bonusPw, power);
        Player_SetGlobal(kGlobal_bonusTimer, window);
    }
    static inline CInstance* box = nullptr;
};

TEST_F(PlayerGraze, TheBoxFollowsThePlayerAndASecondBoxRemovesItself) {
    CInstance* player = Spawn(kObject_obj_player_velkaA, 320, 416);
    ASSERT_EQ(Of(kObject_obj_graze_hitbox).size(), 1u);
    CInstance* first = Of(kObject_obj_graze_hitbox).front();
    game->Create(kObject_obj_graze_hitbox, 10, 10);
    Hold({kUp});
    Steps(3);
    ASSERT_EQ(Of(kObject_obj_graze_hitbox).size(), 1u);
    EXPECT_EQ(Of(kObject_obj_graze_hitbox).front(), first) << "the older box stays";
    // The box steps before the player (a lower object index), so it trails by one step.
    EXPECT_FLOAT_EQ(first->y, player->y + 4.7f);
    // The player stands still on the release step, so the trailing box catches up and the
    // positions match exactly.
    Hold({});
    Steps(1);
    EXPECT_EQ(first->y, player->y);
    EXPECT_EQ(first->x, player->x);
}

TEST_F(PlayerGraze, AWindowClosingPaysTheChainsAwardByItsSize) {
    struct Case {
        double points, power;
        double raise, figure;
        int sound;
    };
    // The award goes by the sum: 25 + 4 = 29 still raises by 0.2, while 25 + 5 = 30 raises by
    // 0.275. At 60 the sound changes too, and 75 pays no more than 60.
    const Case cases[] = {
        {20, 0, 0.2, 0.5, kSound_sfx_bonus_bomb},   {25, 4, 0.2, 0.5, kSound_sfx_bonus_bomb},
        {25, 5, 0.275, 0.8, kSound_sfx_bonus_bomb}, {40, 0, 0.35, 1.2, kSound_sfx_bonus_bomb},
        {0, 50, 0.425, 1.6, kSound_sfx_bonus_bomb}, {60, 0, 0.5, 2, kSound_sfx_bonus_life},
        {70, 5, 0.5, 2, kSound_sfx_bonus_life},
    };
    for (const Case& c : cases) {
        CInstance* player = Ready();
        // A window of 2 leaves 1 after the first step and pays on the second. The multiplier timer
        // starts at 12, so the 300 found later was set by the payout, not added.
        Chain(c.points, c.power, 2);
        Player_SetGlobal(kGlobal_multTimer, 12);
        Steps(1);
        EXPECT_EQ(game->GlobalNumber(kGlobal_bonusTimer), 1) << "the window runs from 20 on";
        EXPECT_TRUE(Of(kObject_obj_text_bonus).empty());
        Steps(1);
        const double count = c.points + c.power;
        EXPECT_DOUBLE_EQ(game->GlobalNumber(kGlobal_multiplier), 1 + c.raise) << count;
        EXPECT_EQ(game->GlobalNumber(kGlobal_multTimer), 300) << count;
        ASSERT_EQ(Of(kObject_obj_text_bonus).size(), 1u) << count;
        CInstance* text = Of(kObject_obj_text_bonus).front();
        EXPECT_EQ(text->x, player->x);
        EXPECT_EQ(text->y, player->y - 64);
        // The text instance carries its figure in image_angle, which is single precision, so 0.8
        // or 1.2 can't be compared exactly as a double.
        EXPECT_FLOAT_EQ(text->image_angle, c.figure) << count;
        EXPECT_EQ(Player_Calls({"audio_play_sound("}),
                  std::vector<std::string>{"audio_play_sound(" + std::to_string(c.sound) + ", 10, 0)"})
            << count;
        EXPECT_EQ(game->GlobalNumber(kGlobal_bonusPt), 0);
        EXPECT_EQ(game->GlobalNumber(kGlobal_bonusPw), 0);
        EXPECT_EQ(game->GlobalNumber(kGlobal_bonusTimer), -1);
        EXPECT_EQ(Player_Number(box, kSelf_bonusDuck), 150);
    }
}

TEST_F(PlayerGraze, NineteenNeverPaysAndIsShownWithItsGoal) {
    Ready();
    Chain(12, 7, 120);
    // 200 steps outlast the window of 120, so a timer that ran below 20 would have closed by now.
    Steps(200);
    EXPECT_EQ(game->GlobalNumber(kGlobal_bonusTimer), 120) << "below 20 the window stands";
    EXPECT_EQ(game->GlobalNumber(kGlobal_multiplier), 1);
    EXPECT_TRUE(Of(kObject_obj_text_bonus).empty());
    Harness_CallLog().clear();
    Steps(1);
    const std::vector<std::string> texts = Player_Calls({"draw_text("});
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "draw_text(300, 334, \"19 / 20\")") << "the count, 66 above the box";
    EXPECT_TRUE(Player_Calls({"draw_healthbar("}).empty()) << "no bar below 20";
}

TEST_F(PlayerGraze, TheBarShowsTheWindowFromTwentyOn) {
    Ready();
    // One step takes the window from 61 to 60, and the bar's amount of 50 is 60 as a percentage of
    // 120.
    Chain(25, 0, 61);
    Steps(1);
    EXPECT_EQ(Player_Calls({"draw_healthbar("}),
              std::vector<std::string>{"draw_healthbar(276, 350, 324, 354, 50, 0, 16777215, 16777215, 180, 0, 0)"});
    EXPECT_EQ(Player_Calls({"draw_text("}).back(), "draw_text(300, 334, \"25 / 20\")");
}

TEST_F(PlayerGraze, AWindowClosedDuringTheCoolDownPaysWhenTheCoolDownEnds) {
    Ready();
    // The window reaches 0 on the first step, but a cool-down of 3 holds the award back until the
    // third; the chain of 30 is kept meanwhile.
    Player_SetSelf(box, kSelf_bonusDuck, 3);
    Chain(30, 0, 1);
    Steps(1);
    EXPECT_EQ(game->GlobalNumber(kGlobal_bonusTimer), 0);
    Harness_CallLog().clear();
    Steps(1);
    EXPECT_EQ(game->GlobalNumber(kGlobal_multiplier), 1) << "still cooling down";
    EXPECT_TRUE(Player_Calls({"draw_text("}).empty()) << "a closed window shows nothing";
    Steps(1);
    EXPECT_DOUBLE_EQ(game->GlobalNumber(kGlobal_multiplier), 1.275);
    EXPECT_EQ(Player_Number(box, kSelf_bonusDuck), 150);
}

TEST_F(PlayerGraze, TheFirstCheckOfANewBoxAwardsNothingAndStartsTheCoolDown) {
    // Passing false skips the settling step, so the box is seen here before its first check.
    Spawn(kObject_obj_player_velkaA, 320, 416, false);
    CInstance* fresh = Of(kObject_obj_graze_hitbox).front();
    EXPECT_EQ(Player_Number(fresh, kSelf_bonusDuck), 0);
    Steps(1);
    EXPECT_EQ(Player_Number(fresh, kSelf_bonusDuck), 150);
    EXPECT_EQ(game->GlobalNumber(kGlobal_bonusTimer), -1);
    EXPECT_EQ(game->GlobalNumber(kGlobal_multiplier), 1);
}

} // namespace
