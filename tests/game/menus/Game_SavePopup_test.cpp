// The replay save popup over the paused game room: Enter with a name writes the run through
// replay_save and fades to the title once, however often Enter is pressed again; Escape gives
// the pause menu back with the run still recorded; and a saved file loads through the title
// menu's popup into the replay page.
#include "game/menus/Menu_TestSupport.h"
#include "game/menus/Popup_TestSupport.h"

#include "Game_Code.h"

#include "core/Memory_Manager.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "game/Game_Keys.h"
#include "platform/File_SaveArea.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A file the game wrote under the name it gave (the save area maps the name); "" when missing.
std::string SavedFile(const std::string& name) {
    int size = 0;
    void* data = LoadSave_ReadSaveFile(name.c_str(), &size);
    if (data == nullptr) return "";
    std::string bytes(static_cast<const char*>(data), static_cast<size_t>(size));
    MemoryManager::Free(data);
    return bytes;
}

class SavePopup : public testing::Test {
protected:
    void SetUp() override {
        game = StartInRoom(kRoom_rm_game);
        ASSERT_EQ(game->Room(), kRoom_rm_game) << game->Log();
        game->Run(30);
        ::game::SetGlobal(kGlobal_mode, "write");
        Variable_Global_Set(kGlobal_pause, make_real(1));
        menu = game->Create(kObject_obj_menu_pause, 196, 256);
        ASSERT_NE(menu, nullptr);
        Variable_Instance_Set(menu, kSelf_menuPos, make_real(3));
        ReleaseKeys(*game, {kZ});
        popup = Only(*game, kObject_obj_popup_replaySave);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(RunUntilOpen(*game, popup));
        game->Run(1);
    }
    void TearDown() override { EXPECT_TRUE(game->Errors().empty()) << game->Log(); }

    std::unique_ptr<GameHarness> game;
    CInstance* menu = nullptr;
    CInstance* popup = nullptr;
};

TEST_F(SavePopup, EnterWithoutANameIsIgnored) {
    TypeKeys(*game, {kEnter});
    EXPECT_EQ(Number(popup, kSelf_closeFlag), 0);
    EXPECT_TRUE(Alive(*game, menu));
    EXPECT_EQ(MenuTransitions(*game), 0u);
}

TEST_F(SavePopup, EnterWritesTheReplayOnceAndFadesToTheTitle) {
    ASSERT_FALSE(game->Instances(kObject_obj_control_replay).empty()) << "the game room records the run";
    TypeKeys(*game, {kR, kU, kN, kOne, kEnter});
    EXPECT_EQ(game->GlobalText(kGlobal_replayCurrent), LoadSave_WorkingDirectory() + "run1.rpy");
    EXPECT_EQ(game->GlobalText(kGlobal_mode), "write");
    EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 0);
    EXPECT_FALSE(Alive(*game, menu));
    EXPECT_EQ(game->Instances(kObject_obj_transition_menu).size(), 1u);
    const std::string path = game->GlobalText(kGlobal_replayCurrent);
    const std::string saved = SavedFile(path);
    ASSERT_GE(saved.size(), 63u);
    EXPECT_EQ(static_cast<uint8_t>(saved.back()), 255) << "ends with the end marker";
    // A second Enter before the room changes neither writes again nor starts a second fade.
    ASSERT_TRUE(LoadSave_DeleteFile(path.c_str()));
    TypeKeys(*game, {kEnter});
    EXPECT_EQ(SavedFile(path), "");
    EXPECT_EQ(game->Instances(kObject_obj_transition_menu).size(), 1u);
    EXPECT_TRUE(Alive(*game, popup)) << "the popup stays until the room changes";
}

TEST_F(SavePopup, EscapeGivesThePauseMenuBackStillRecording) {
    TypeKeys(*game, {kR, kEscape});
    EXPECT_FALSE(menu->deactivated);
    EXPECT_TRUE(Alive(*game, menu));
    game->Run(9);
    EXPECT_FALSE(Alive(*game, popup));
    EXPECT_EQ(game->GlobalText(kGlobal_mode), "write");
    EXPECT_EQ(game->GlobalNumber(kGlobal_pause), 1) << "the game stays paused under its menu";
    EXPECT_EQ(game->GlobalNumber(kGlobal_menuPause), 1);
    EXPECT_EQ(SavedFile(LoadSave_WorkingDirectory() + "r.rpy"), "");
    EXPECT_EQ(MenuTransitions(*game), 0u);
}

TEST_F(SavePopup, ASavedReplayLoadsThroughTheTitleMenu) {
    TypeKeys(*game, {kR, kU, kN, kEnter});
    ASSERT_FALSE(SavedFile(game->GlobalText(kGlobal_replayCurrent)).empty());
    game->RequestRoom(kRoom_rm_menu);
    game->Run(2);
    ASSERT_EQ(game->Room(), kRoom_rm_menu);
    CInstance* title = Only(*game, kObject_obj_menu_beta);
    ASSERT_NE(title, nullptr);
    Variable_Instance_Set(title, kSelf_menuPos, make_real(3));
    ReleaseKeys(*game, {kZ});
    CInstance* load = Only(*game, kObject_obj_popup_replay);
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(RunUntilOpen(*game, load));
    game->Run(1);
    TypeKeys(*game, {kR, kU, kN});
    game->Press(kEnter, game->StepCount(), game->StepCount() + 1);
    game->Run(2);
    EXPECT_EQ(game->Room(), kRoom_rm_menu2);
    EXPECT_EQ(game->GlobalText(kGlobal_mode), "read");
    EXPECT_EQ(game->GlobalText(kGlobal_replayCurrent), LoadSave_WorkingDirectory() + "run.rpy");
    EXPECT_EQ(game->Instances(kObject_obj_replay_show).size(), 1u) << "the replay page shows the file";
}

} // namespace
