// The rest of the title room: the title music with its fade-in from white, the bobbing logo,
// the music-room list and the test menu.
#include "game/menus/Menu_TestSupport.h"

#include "Game_Code.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "game/Game_Keys.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The game is started but not yet in the title room. That lets a test set globals first and then
// call EnterTitle, so that the room's instances see them as they are created.
class TitleRoom : public testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(MenuHarnessOptions());
        ASSERT_TRUE(game->Start()) << game->Log();
        FollowMenuDrawing();
    }
    void TearDown() override { EXPECT_TRUE(game->Errors().empty()) << game->Log(); }
    // Enters the title room; the call log then holds what its start did.
    void EnterTitle() {
        game->RequestRoom(kRoom_rm_menu);
        // The log is cleared between the request and the step that carries it out, so earlier
        // calls do not mix with those of the room's start.
        Harness_CallLog().clear();
        game->Run(1);
        ASSERT_EQ(game->Room(), kRoom_rm_menu);
    }
    std::unique_ptr<GameHarness> game;
};

TEST_F(TitleRoom, TitleMusicRestartsAtTheMusicVolumeAndClearsThePause) {
    ::game::SetGlobal(kGlobal_vol_mus, 0.25);
    ::game::SetGlobal(kGlobal_pause, 1);
    // Volume and pause are set before this call because the music reads and resets them as the
    // room starts.
    EnterTitle();
    const std::vector<std::string> audio = CallsStartingWith("audio_");
    ASSERT_GE(audio.size(), 3u);
    // The recording double gives every sound the id 0.
    EXPECT_EQ(
        std::vector<std::string>(audio.begin(), audio.begin() + 3),
        (std::vector<std::string>{"audio_stop_all()", "audio_play_sound(35, 20, 1)", "audio_sound_gain(0, 0.25, 0)"}));
    EXPECT_EQ(game->GlobalNumber(kGlobal_pause), 0);
    CInstance* music = Only(*game, kObject_obj_menu_music);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(Number(music, kSelf_pausable), 0);
}

TEST_F(TitleRoom, WhiteSheetFadesOutOverNinetySteps) {
    EnterTitle();
    CInstance* music = Only(*game, kObject_obj_menu_music);
    ASSERT_NE(music, nullptr);
    // The room starts at the end of a step; its first own step counts timer 1.
    std::map<int, std::string> sheets;
    // The sheet's opacity is 1 - (timer - 1) / 90: 1 at timer 1, 45/90 or 0.5 at timer 46, and
    // 2/90 at timer 89. Timer 90 would still give 1/90, but the drawing has stopped by then.
    for (int timer = 1; timer <= 91; ++timer) {
        Harness_CallLog().clear();
        game->Run(1);
        const std::vector<std::string> draws = CallsStartingWith("draw_sprite_ext(81, ");
        // An empty text records a step in which no sheet was drawn.
        sheets[timer] = draws.empty() ? "" : draws[0];
        EXPECT_LE(draws.size(), 1u);
    }
    EXPECT_EQ(Number(music, kSelf_timer), 91);
    EXPECT_EQ(sheets[1], "draw_sprite_ext(81, 0, 0, 0, 1, 1, 0, 16777215, 1)");
    EXPECT_EQ(sheets[46], "draw_sprite_ext(81, 0, 0, 0, 1, 1, 0, 16777215, 0.5)");
    EXPECT_EQ(sheets[89],
              "draw_sprite_ext(81, 0, 0, 0, 1, 1, 0, 16777215, " + Harness_ValueText(make_real(2.0 / 90)) + ")");
    EXPECT_EQ(sheets[90], "") << "nothing from timer 90 on";
    EXPECT_EQ(sheets[91], "");
}

TEST_F(TitleRoom, LogoBobsFourPixelsDownAndBackEvery128Steps) {
    EnterTitle();
    CInstance* logo = Only(*game, kObject_obj_title_logo);
    ASSERT_NE(logo, nullptr);
    std::vector<int> moves;
    float y = logo->y;
    for (int timer = 1; timer <= 256; ++timer) {
        game->Run(1);
        // A step in which the logo moves is noted by its timer, positive for down, as y grows
        // downwards, and negative for up.
        if (logo->y != y) moves.push_back(logo->y > y ? timer : -timer);
        y = logo->y;
        if (timer == 64) {
            EXPECT_EQ(logo->y, 100);
        }
        if (timer == 128) {
            EXPECT_EQ(logo->y, 96);
        }
    }
    // The logo moves one pixel every sixteen steps: four down from 96 to 100 by step 63, four up
    // again by step 127. The second round repeats this 128 steps later, so 15 becomes 143.
    EXPECT_EQ(moves,
              (std::vector<int>{15, 31, 47, 63, -79, -95, -111, -127, 143, 159, 175, 191, -207, -223, -239, -255}));
    EXPECT_EQ(Number(logo, kSelf_start_y), 96);
    Harness_CallLog().clear();
    game->Run(1);
    // After a whole number of rounds the logo is back at its starting height of 96, and the second
    // sprite is drawn 65 pixels below it.
    EXPECT_EQ(CountCalls("draw_sprite(84, 0, 320, 96)"), 1);
    EXPECT_EQ(CountCalls("draw_sprite(86, 0, 320, 161)"), 1);
}

TEST_F(TitleRoom, MusicRoomListReplacesItsPlayer) {
    EnterTitle();
    // The title menu would otherwise react to the same Z as the list.
    for (CInstance* menu : game->Instances(kObject_obj_menu_beta)) Command_InstanceDestroy(menu);
    CInstance* list = game->Create(kObject_obj_menu_musicmenu, 100, 100);
    ReleaseKeys(*game, {kZ});
    CInstance* first = Only(*game, kObject_obj_menu_musicroom);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 100);
    // A second confirm on the same entry puts a new player in place of the first, so the count
    // stays at one.
    ReleaseKeys(*game, {kZ});
    EXPECT_FALSE(Alive(*game, first));
    EXPECT_EQ(game->Instances(kObject_obj_menu_musicroom).size(), 1u);
    // Up on position 0 wraps to 2, the last of three positions. Confirming there removes the
    // player without creating another.
    ReleaseKeys(*game, {kUp});
    EXPECT_EQ(Number(list, kSelf_menuPos), 2);
    ReleaseKeys(*game, {kZ});
    EXPECT_TRUE(game->Instances(kObject_music_parent).empty());
    EXPECT_EQ(SoundStarts(kSound_sfx_select), 1);
    // The prefix matches any sound whose index begins with the digit 3.
    EXPECT_TRUE(CallsStartingWith("audio_play_sound(3").empty()) << "no track is played";
}

TEST_F(TitleRoom, TestMenuNeedsDebugModeAndStartsOneTransitionPerStep) {
    EnterTitle();
    ::game::SetGlobal(kGlobal_debugM, 0);
    ::game::SetGlobal(kGlobal_replayCurrent, "other.rpy");
    CInstance* removed = game->Create(kObject_obj_menu_test, 0, 0);
    // Without debug mode the menu is gone after one step, yet it has already set the replay name,
    // which is why another name is seeded above.
    game->Run(1);
    EXPECT_FALSE(Alive(*game, removed));
    EXPECT_EQ(game->GlobalText(kGlobal_replayCurrent), "test.rpy");

    ::game::SetGlobal(kGlobal_debugM, 1);
    CInstance* tester = game->Create(kObject_obj_menu_test, 0, 0);
    // L and S are released together, and only L's choice counts: one transition, with the mode set
    // to read.
    ReleaseKeys(*game, {kL, kS});
    EXPECT_TRUE(Alive(*game, tester));
    EXPECT_EQ(MenuTransitions(*game), 1u);
    EXPECT_EQ(game->GlobalText(kGlobal_mode), "read") << "L came first";
    // The first transition is removed so that the next count of one belongs to S alone.
    RemoveMenuTransitions(*game);
    ReleaseKeys(*game, {kS});
    EXPECT_EQ(MenuTransitions(*game), 1u);
    EXPECT_EQ(game->GlobalText(kGlobal_mode), "write");
}

} // namespace
