// The stage practice popup over the title menu: the three-row, two-column cursor with its
// wraps, the choice that sets `stage` and `gameMode` and starts the game room's transition,
// and the bomb key that gives the opener back.
#include "game/menus/Menu_TestSupport.h"
#include "game/menus/Popup_TestSupport.h"

#include "Game_Code.h"

#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "game/Game_Keys.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

namespace {

// Each test works on a popup laid over the title menu. TearDown has to leave the room as it was
// found, with the popup gone, the opener active and no transition pending, since SetUp insists on
// the title room and its menu.
class StagePractice : public TitleRoomSuite {
protected:
    void SetUp() override {
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(game->Room(), kRoom_rm_menu) << game->Log();
        opener = Only(*game, kObject_obj_menu_beta);
        ASSERT_NE(opener, nullptr);
        popup = game->Create(kObject_obj_popup_stageprac, 320, 240);
        ASSERT_NE(popup, nullptr);
        // The popup is created directly here, so the test supplies the opener's id that the title
        // menu would otherwise hand over. The popup hides and restores its opener through it.
        Variable_Instance_Set(popup, kSelf_menuId, make_real(opener->id));
    }
    void TearDown() override {
        if (Alive(*game, popup)) Command_InstanceDestroy(popup);
        // A test may end with the opener still hidden, so it is brought back by hand.
        opener->SetDeactivated(false);
        RemoveMenuTransitions(*game);
        EXPECT_TRUE(game->Errors().empty()) << game->Log();
    }
    CInstance* opener = nullptr;
    CInstance* popup = nullptr;
};

TEST_F(StagePractice, KeysAreReadOnlyWhenOpenAndTheCursorWraps) {
    game->Run(1);
    EXPECT_TRUE(opener->deactivated);
    // Down during the opening is dropped: the row stays 0 and the key has no later effect.
    ReleaseKeys(*game, {kDown});
    EXPECT_EQ(Number(popup, kSelf_menuPos), 0) << "not yet open";
    ASSERT_TRUE(RunUntilOpen(*game, popup));
    struct Case {
        int key;
        double row, column;
        int scrolls; // a wrap is two moves, each with its sound
    };
    // The moves form one chain, each starting where the last one ended. From row 0 Up wraps to 2
    // and Down wraps back to 0, each with two sounds, and then Down goes to 1 with one. Left and
    // Right do the same over the two columns: 0 to 1 by a wrap, 1 to 0 by a wrap, then 0 to 1
    // plainly.
    const Case moves[] = {{kUp, 2, 0, 2},   {kDown, 0, 0, 2},  {kDown, 1, 0, 1},
                          {kLeft, 1, 1, 2}, {kRight, 1, 0, 2}, {kRight, 1, 1, 1}};
    for (const Case& c : moves) {
        ReleaseKeys(*game, {c.key});
        EXPECT_EQ(Number(popup, kSelf_menuPos), c.row) << c.key;
        EXPECT_EQ(Number(popup, kSelf_menuPosX), c.column) << c.key;
        EXPECT_EQ(SoundStarts(kSound_sfx_menu_scroll), c.scrolls) << c.key;
    }
}

TEST_F(StagePractice, ShotChoosesTheRunAndStartsTheGameRoom) {
    struct Case {
        double row, column;
        double stage, gameMode;
    };
    // Rows 0 and 1 choose stage 1 or 2, and columns 0 and 1 choose mode 1 or 3. Row 2 writes
    // neither, so the seeded 7 and 9 remain, although the transition starts all the same.
    const Case cases[] = {{0, 0, 1, 1}, {0, 1, 1, 3}, {1, 0, 2, 1}, {1, 1, 2, 3}, {2, 1, 7, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        // The popup is destroyed by the end of each pass, so later passes need a new one; the
        // first uses the one from SetUp.
        if (!Alive(*game, popup)) {
            popup = game->Create(kObject_obj_popup_stageprac, 320, 240);
            Variable_Instance_Set(popup, kSelf_menuId, make_real(opener->id));
        }
        ::game::SetGlobal(kGlobal_stage, 7);
        ::game::SetGlobal(kGlobal_gameMode, 9);
        ::game::SetGlobal(kGlobal_mode, "read");
        ASSERT_TRUE(RunUntilOpen(*game, popup));
        Variable_Instance_Set(popup, kSelf_menuPos, make_real(c.row));
        Variable_Instance_Set(popup, kSelf_menuPosX, make_real(c.column));
        ReleaseKeys(*game, {kZ});
        EXPECT_EQ(game->GlobalNumber(kGlobal_stage), c.stage);
        EXPECT_EQ(game->GlobalNumber(kGlobal_gameMode), c.gameMode);
        EXPECT_EQ(game->Instances(kObject_obj_transition_next).size(), 1u);
        EXPECT_TRUE(opener->deactivated) << "the opener stays hidden";
        // The closing popup needs these steps to be destroyed; the mode is compared after that.
        game->Run(9);
        EXPECT_FALSE(Alive(*game, popup));
        EXPECT_EQ(game->GlobalText(kGlobal_mode), "write") << "the practice run is recorded";
        // A transition left over would take the game out of the title room and upset the count in
        // the next pass.
        RemoveMenuTransitions(*game);
    }
}

TEST_F(StagePractice, BombGivesTheOpenerBackAtOnce) {
    ASSERT_TRUE(RunUntilOpen(*game, popup));
    ::game::SetGlobal(kGlobal_stage, 7);
    ReleaseKeys(*game, {kX});
    EXPECT_FALSE(opener->deactivated);
    EXPECT_EQ(Number(popup, kSelf_closeFlag), 1);
    // The stage keeps its seeded 7, so cancelling writes no choice.
    EXPECT_EQ(game->GlobalNumber(kGlobal_stage), 7);
    EXPECT_EQ(MenuTransitions(*game), 0u);
    Harness_CallLog().clear();
    game->Run(1);
    EXPECT_EQ(CountCalls("draw_text(200, 120, \"Stage Select\")"), 0) << "closing: only the square";
}

} // namespace
