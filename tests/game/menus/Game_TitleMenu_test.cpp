// The title menu in rm_menu: the key model (ordered tests, the two-step wrap, back and confirm
// in one step), its entries' actions and its drawing.
#include "game/menus/Menu_TestSupport.h"
#include "game/player/Player_TestSupport.h"

#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "game/Game_Keys.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

namespace {

class TitleMenu : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The program's end is recorded, not carried out: the suite's game goes on.
        HarnessOptions options = MenuHarnessOptions();
        for (const BuiltinImpl& row : Harness_Recording({"game_end"})) options.replaced.push_back(row);
        game = StartInRoom(kRoom_rm_menu, options).release();
    }
    static void TearDownTestSuite() {
        delete game;
        game = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(game->Room(), kRoom_rm_menu) << game->Log();
        menu = Only(*game, kObject_obj_menu_beta);
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override { EXPECT_TRUE(game->Errors().empty()) << game->Log(); }

    static GameHarness* game;
    CInstance* menu = nullptr;
};
GameHarness* TitleMenu::game = nullptr;

struct MoveCase {
    const char* name;
    double from;
    std::initializer_list<int> keys;
    double to;
    int scrolls; // starts of the scroll sound in the step
};

TEST_F(TitleMenu, KeyModelMovesWrapsAndJumpsBack) {
    const MoveCase cases[] = {
        {"down", 3, {kDown}, 4, 1},
        {"up", 3, {kUp}, 2, 1},
        {"up on the first wraps to the last", 0, {kUp}, 6, 2},
        {"down on the last wraps to the first", 6, {kDown}, 0, 2},
        {"up and down on an inner entry", 3, {kUp, kDown}, 3, 2},
        {"up and down on the first", 0, {kUp, kDown}, 6, 2},
        {"up and down on the last", 6, {kUp, kDown}, 0, 2},
        {"X jumps to the last without a sound", 2, {kX}, 6, 0},
        {"X on the last", 6, {kX}, 6, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Variable_Instance_Set(menu, kSelf_menuPos, make_real(c.from));
        ReleaseKeys(*game, c.keys);
        EXPECT_EQ(Number(menu, kSelf_menuPos), c.to);
        EXPECT_EQ(SoundStarts(kSound_sfx_menu_scroll), c.scrolls);
        EXPECT_EQ(SoundStarts(kSound_sfx_select), 0);
    }
}

TEST_F(TitleMenu, ConfirmOnEntriesWithoutActionOnlySounds) {
    for (double entry : {1.0, 4.0}) {
        Variable_Instance_Set(menu, kSelf_menuPos, make_real(entry));
        const double gameMode = game->GlobalNumber(kGlobal_gameMode);
        ReleaseKeys(*game, {kZ});
        EXPECT_EQ(SoundStarts(kSound_sfx_select), 1) << entry;
        EXPECT_EQ(game->Room(), kRoom_rm_menu);
        EXPECT_TRUE(Alive(*game, menu));
        EXPECT_EQ(game->GlobalNumber(kGlobal_gameMode), gameMode);
    }
}

TEST_F(TitleMenu, MoveAndConfirmInOneStepOpensTheReplayPopupForTheNewEntry) {
    Variable_Instance_Set(menu, kSelf_menuPos, make_real(2));
    ReleaseKeys(*game, {kDown, kZ});
    EXPECT_EQ(Number(menu, kSelf_menuPos), 3);
    CInstance* popup = Only(*game, kObject_obj_popup_replay);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->x, 320);
    EXPECT_EQ(popup->y, 240);
    EXPECT_EQ(Number(popup, kSelf_menuId), menu->id) << "the popup learns its opener";
    Command_InstanceDestroy(popup);
    game->Run(1);
}

TEST_F(TitleMenu, BackAndConfirmInOneStepEndTheProgram) {
    Variable_Instance_Set(menu, kSelf_menuPos, make_real(0));
    ReleaseKeys(*game, {kX, kZ});
    EXPECT_EQ(Number(menu, kSelf_menuPos), 6);
    EXPECT_EQ(CountCalls("game_end()"), 1);
}

TEST_F(TitleMenu, DrawsSpinningCursorsBesideTheSelectedEntry) {
    Variable_Instance_Set(menu, kSelf_menuPos, make_real(2));
    Variable_Instance_Set(menu, kSelf_timer, make_real(34)); // 35 when drawn: (35 mod 30) * 12 = 60 degrees
    Harness_CallLog().clear();
    game->Run(1);
    const std::vector<std::string> cursors = CallsStartingWith("draw_sprite_ext(5, 0, ");
    ASSERT_EQ(cursors.size(), 2u);
    // The cursors stand half the selected entry's width (string_width, kept in textWidth) to
    // either side of the centre, 3 pixels further out on the left and 19 on the right.
    const double half = Player_Element(menu, kSelf_textWidth, 2) / 2;
    EXPECT_GT(half, 0) << "the entry's text has a width";
    EXPECT_EQ(cursors[0],
              "draw_sprite_ext(5, 0, " + Harness_ValueText(make_real(317 - half)) + ", 350, 1, 1, 60, 16777215, 1)");
    EXPECT_EQ(cursors[1],
              "draw_sprite_ext(5, 0, " + Harness_ValueText(make_real(339 + half)) + ", 352, 1, 1, 60, 16777215, 1)");
    // Seven outlined entries, each text drawn last in the colour then in force: the grey fill is
    // set before "Extra Start" and "Music Room", white before "Replay" and "Options", and the
    // entries without a fill of their own keep the colour of the entry above.
    const char* const texts[] = {"Game Start", "Extra Start", "Practice Start", "Replay",
                                 "Music Room", "Options",     "Exit Game"};
    const std::vector<std::string> fills = {"16777215", "4539717",  "4539717", "16777215",
                                            "4539717",  "16777215", "16777215"};
    std::vector<std::string> drawnIn(7);
    std::string colour;
    for (const std::string& call : Harness_CallLog()) {
        if (call.rfind("draw_set_colour(", 0) == 0) colour = call.substr(16, call.size() - 17);
        for (int entry = 0; entry < 7; ++entry) {
            if (call.rfind("draw_text(", 0) == 0 &&
                call.find(std::string("\"") + texts[entry] + "\"") != std::string::npos)
                drawnIn[entry] = colour;
        }
    }
    EXPECT_EQ(drawnIn, fills);
    EXPECT_EQ(CallsStartingWith("draw_set_colour(4539717)").size(), 5u)
        << "the 2 fills, and 3 texts putting the grey back after their outline";
    EXPECT_EQ(CallsStartingWith("string_width(").size(), 7u);
}

} // namespace
