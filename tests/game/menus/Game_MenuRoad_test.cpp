// From the title to the game room by keys alone: "Game Start", LUNATIC, the player, the
// transition; the game room then runs with the set-up the menus promise. "Practice Start" ends on
// the player panel. Two runs of the same keys hash alike step by step. The title's start and
// options entries.
#include "game/menus/Menu_TestSupport.h"

#include "Game_Code.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "game/Game_Keys.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The keys of the road from the title entry `entry` (0 "Game Start", 2 "Practice Start"); each
// step's world hash when `hashes` is given.
void DriveTheRoad(GameHarness& game, std::vector<uint64_t>* hashes, int entry = 0) {
    auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            game.Run(1);
            if (hashes != nullptr) hashes->push_back(game.WorldHash());
        }
    };
    const int start = game.StepCount();
    for (int i = 0; i < entry; ++i) game.Press(kDown, start + 1 + 2 * i, start + 2 + 2 * i);
    game.Press(kZ, start + 5, start + 6);    // the title entry
    game.Press(kUp, start + 10, start + 11); // EASY -> LUNATIC, one swing
    game.Press(kZ, start + 45, start + 46);  // LUNATIC
    game.Press(kZ, start + 50, start + 51);  // the player
    run(60);
}

TEST(MenuRoad, KeysFromTheTitleReachTheGameRoomWithTheMenusSetUp) {
    std::unique_ptr<GameHarness> game = StartInRoom(kRoom_rm_menu);
    ASSERT_EQ(game->Room(), kRoom_rm_menu) << game->Log();
    DriveTheRoad(*game, nullptr);
    EXPECT_EQ(game->GlobalNumber(kGlobal_difficulty), 3);
    EXPECT_EQ(game->GlobalNumber(kGlobal_playerChoice), 2);
    EXPECT_EQ(game->GlobalNumber(kGlobal_stage), 0);
    EXPECT_EQ(game->GlobalNumber(kGlobal_gameMode), 1);
    EXPECT_EQ(game->GlobalText(kGlobal_mode), "write");
    ASSERT_EQ(game->Room(), kRoom_rm_menu2);
    ASSERT_EQ(game->Instances(kObject_obj_transition_next).size(), 1u) << "the menus hand over to one transition";
    EXPECT_TRUE(game->Instances(kObject_obj_menu_player_new).empty());
    EXPECT_TRUE(game->Instances(kObject_obj_menu_difficulty_new).empty());
    // The transition leads into the game room; its fade belongs to the controllers.
    game->RequestRoom(kRoom_rm_game);
    game->Run(2);
    EXPECT_EQ(game->Room(), kRoom_rm_game);
    EXPECT_EQ(game->GlobalNumber(kGlobal_difficulty), 3);
    EXPECT_EQ(game->GlobalNumber(kGlobal_playerChoice), 2);
    EXPECT_EQ(game->GlobalNumber(kGlobal_stage), 0);
    EXPECT_EQ(game->GlobalNumber(kGlobal_gameMode), 1);
    EXPECT_TRUE(game->Errors().empty()) << game->Log();
}

TEST(MenuRoad, PracticeStartReachesThePlayerPanelWhereZStartsNoGame) {
    std::unique_ptr<GameHarness> game = StartInRoom(kRoom_rm_menu);
    ASSERT_EQ(game->Room(), kRoom_rm_menu) << game->Log();
    DriveTheRoad(*game, nullptr, 2);
    ASSERT_EQ(game->Room(), kRoom_rm_menu2);
    EXPECT_EQ(game->GlobalNumber(kGlobal_gameMode), 1);
    EXPECT_EQ(game->GlobalNumber(kGlobal_difficulty), 3);
    EXPECT_EQ(game->GlobalNumber(kGlobal_playerChoice), 2) << "the confirm still fixes the player";
    EXPECT_TRUE(game->Instances(kObject_obj_transition_next).empty()) << "no game is started";
    CInstance* player = Only(*game, kObject_obj_menu_player_new);
    ASSERT_NE(player, nullptr) << "the player panel stays";
    // A second Z does no more than the first: the sound and the choice.
    ReleaseKeys(*game, {kZ});
    EXPECT_EQ(SoundStarts(kSound_sfx_select), 1);
    EXPECT_TRUE(Alive(*game, player));
    EXPECT_TRUE(game->Instances(kObject_obj_transition_next).empty());
    // Only X leaves it, for the difficulty panel.
    ReleaseKeys(*game, {kX});
    EXPECT_FALSE(Alive(*game, player));
    EXPECT_NE(Only(*game, kObject_obj_menu_difficulty_new), nullptr);
    EXPECT_EQ(game->Room(), kRoom_rm_menu2);
    EXPECT_TRUE(game->Errors().empty()) << game->Log();
}

TEST(MenuRoad, TwoRunsOfTheSameKeysHashAlike) {
    std::vector<uint64_t> first, second;
    {
        std::unique_ptr<GameHarness> game = StartInRoom(kRoom_rm_menu);
        DriveTheRoad(*game, &first);
    }
    {
        std::unique_ptr<GameHarness> game = StartInRoom(kRoom_rm_menu);
        DriveTheRoad(*game, &second);
    }
    ASSERT_EQ(first.size(), 60u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.front(), first.back()) << "the road changes the world";
}

} // namespace

namespace {

TEST(TitleEntries, StartEntriesSetTheModeAndOptionsReplacesTheMenu) {
    struct Case {
        double entry;
        int32_t room;    // the room after the confirm
        double gameMode; // NaN: unchanged
    };
    const Case cases[] = {
        {0, kRoom_rm_menu2, 0},
        {2, kRoom_rm_menu2, 1},
        {5, kRoom_rm_menu, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::unique_ptr<GameHarness> game = StartInRoom(kRoom_rm_menu);
        ASSERT_EQ(game->Room(), kRoom_rm_menu) << game->Log();
        ::game::SetGlobal(kGlobal_mode, "read");
        ::game::SetGlobal(kGlobal_gameMode, 3);
        CInstance* menu = Only(*game, kObject_obj_menu_beta);
        ASSERT_NE(menu, nullptr);
        Variable_Instance_Set(menu, kSelf_menuPos, make_real(c.entry));
        ReleaseKeys(*game, {kZ});
        game->Run(1);
        EXPECT_EQ(game->Room(), c.room);
        if (std::isnan(c.gameMode)) {
            EXPECT_EQ(game->GlobalNumber(kGlobal_gameMode), 3);
            EXPECT_EQ(game->GlobalText(kGlobal_mode), "read");
            CInstance* options = Only(*game, kObject_obj_menu_options);
            ASSERT_NE(options, nullptr);
            EXPECT_EQ(options->x, 240);
            EXPECT_EQ(options->y, 288);
        } else {
            EXPECT_EQ(game->GlobalNumber(kGlobal_gameMode), c.gameMode);
            EXPECT_EQ(game->GlobalText(kGlobal_mode), "write");
        }
        EXPECT_TRUE(game->Instances(kObject_obj_menu_beta).empty())
            << "left by the room change or removed for the options";
        EXPECT_TRUE(game->Errors().empty()) << game->Log();
    }
}

} // namespace
