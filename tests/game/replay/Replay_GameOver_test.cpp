// A run that ends in a game over, recorded and played back through the game's own menus: started
// from the title, played with the controls, ended by the last boss explosion (placed by the test
// at the same step of both runs, in place of the whole fight), saved from the game-over menu and
// watched from the title's replay entry. The playback's world equals the recording's at every step
// of the game room, and its game-over menu opens at the same step, after the explosion has set
// `lives` to -1.
#include "game/Game_Harness.h"
#include "game/Game_Keys.h"
#include "game/menus/Menu_TestSupport.h"
#include "game/menus/Popup_TestSupport.h"

#include "Game_Assets.h"
#include "world/World_Hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// What a step of the game room leaves: the world (without instance ids and globals, which differ
// between a recording and its playback), `lives`, and whether the game-over menu is open.
struct RoomStep {
    uint64_t world;
    double lives;
    bool menu;
    bool operator==(const RoomStep&) const = default;
};

// The explosion comes this many steps after the game room starts; its end takes 75 more.
constexpr int kExplosionAt = 120;

class ReplayGameOver : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.Start()) << game.Log(); }
    void TearDown() override { EXPECT_TRUE(game.Errors().empty()) << game.Errors().front(); }

    // Steps until the test holds or the limit passes; false then.
    bool RunUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            game.Run(1);
            Harness_CallLog().clear();
        }
        return done();
    }
    bool InRoom(int32_t room) {
        return RunUntil([&] { return game.Room() == room; }, 600);
    }
    bool MenuOpen() const { return !game.Instances(kObject_obj_menu_gameOver).empty(); }
    // Moves a menu's cursor down to the entry, confirms it, and types the name "in" and Enter into
    // the replay popup that opens; false when no popup opened.
    bool ChooseAndName(int entry, int32_t popupObject) {
        for (int i = 0; i < entry; ++i) ReleaseKeys(game, {kDown});
        ReleaseKeys(game, {kZ});
        CInstance* popup = Only(game, popupObject);
        if (popup == nullptr || !RunUntilOpen(game, popup)) return false;
        game.Run(1);
        TypeKeys(game, {kI, kN, kEnter});
        return true;
    }

    // From the game room's first step to the step the game-over menu opened: the explosion placed
    // at kExplosionAt, the controls pressed from `play` (steps counted from the room's start).
    std::vector<RoomStep> PlayTheRoom(const std::function<void(int start)>& play) {
        const int start = game.StepCount();
        play(start);
        std::vector<RoomStep> steps;
        for (int i = 0; i < 400 && !MenuOpen(); ++i) {
            if (i == kExplosionAt) game.Create(kObject_obj_last_boss_explosion, 320, 160);
            game.Run(1);
            Harness_CallLog().clear();
            steps.push_back(
                {World_Hash({.instanceIds = false, .globalSlots = 0}), game.BuiltinGlobal("lives"), MenuOpen()});
        }
        return steps;
    }

    GameHarness game;
};

TEST_F(ReplayGameOver, APlaybackReachesTheGameOverMenuAtTheRecordedStepWithTheSameLives) {
    // The title (from step 107): "Game Start", LUNATIC, the player.
    game.Press(kZ, 200, 203);
    game.Press(kUp, 240, 243);
    game.Press(kZ, 300, 303);
    game.Press(kZ, 340, 343);
    ASSERT_TRUE(InRoom(kRoom_rm_game));
    // Shots, a focused stretch and moves both ways, up to the explosion's last steps.
    const std::vector<RoomStep> recorded = PlayTheRoom([&](int start) {
        game.Press(kZ, start + 20, start + kExplosionAt + 70);
        game.Press(kShift, start + 40, start + 90);
        game.Press(kLeft, start + 50, start + 80);
        game.Press(kRight, start + 100, start + 150);
        game.Press(kLeft, start + kExplosionAt + 60, start + kExplosionAt + 76);
    });
    ASSERT_FALSE(recorded.empty());
    ASSERT_TRUE(recorded.back().menu) << "no game-over menu in the recorded run";
    ASSERT_GE(recorded.size(), 2u);
    const RoomStep& ended = recorded[recorded.size() - 2];
    EXPECT_TRUE(ended.lives == -1 && !ended.menu) << "the explosion ends the run a step before the menu opens";

    // "Save to Replay" (the second entry), the name "in", Enter: back to the title.
    ASSERT_TRUE(ChooseAndName(1, kObject_obj_popup_replaySave));
    ASSERT_TRUE(InRoom(kRoom_rm_menu));

    // "Replay" (the fourth entry of the title), the name, Enter; the replay page; Z plays it.
    game.Run(60);
    ASSERT_TRUE(ChooseAndName(3, kObject_obj_popup_replay));
    ASSERT_TRUE(InRoom(kRoom_rm_menu2));
    game.Run(10);
    game.Press(kZ, game.StepCount(), game.StepCount() + 2);
    ASSERT_TRUE(InRoom(kRoom_rm_game));
    ASSERT_EQ(game.GlobalText(kGlobal_mode), "read");

    const std::vector<RoomStep> played = PlayTheRoom([](int) {});
    ASSERT_FALSE(played.empty());
    EXPECT_TRUE(played.back().menu) << "no game-over menu in the playback";
    EXPECT_EQ(played.back().lives, -1) << "the explosion ended the playback";
    ASSERT_EQ(played.size(), recorded.size()) << "the playback's menu opens at another step than the recording's";
    for (size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(played[i], recorded[i]) << "the playback leaves the recording at game-room step " << i;
    }
}

} // namespace
