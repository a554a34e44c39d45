// rm_menu2's controller and the replay information page: the header read from a saved replay
// into the set-up globals and the page's texts, short and missing files, the shot control that
// starts one playback and the bomb control that returns to the title.
#include "game/menus/Menu_TestSupport.h"

#include "Game_Code.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The key codes of the letters Z and X, passed straight to `Press`.
constexpr int kShot = 90, kBomb = 88;

// A replay file: its 61 header bytes and a few frames of input.
std::string ReplayFile() {
    // Starting from zeros means that an offset not set below reads as 0, which the check of header
    // entry 60 relies on.
    std::string bytes(61, '\0');
    bytes[0] = 3; // not shown
    bytes[1] = 'A';
    bytes[2] = 'n';
    bytes[3] = 'n';
    bytes[36] = 5;    // lives
    bytes[37] = 2;    // bombs
    bytes[38] = 4;    // player choice: no name
    bytes[39] = 5;    // difficulty "Bonus"
    bytes[40] = 100;  // power, high byte
    bytes[41] = 7;    // power, low byte (never written by the game)
    bytes[42] = 3;    // life pieces
    bytes[43] = 1;    // bomb pieces
    bytes[44] = 0x39; // graze 12345
    bytes[45] = 0x30;
    // Graze and score are stored low byte first, unlike the power: 0x39 + 0x30 x 256 = 57 + 12288
    // = 12345.
    bytes[49] = 0x40; // score 1000000
    bytes[50] = 0x42;
    bytes[51] = 0x0F;
    bytes[54] = 1; // game mode
    bytes[55] = 0; // starting stage
    bytes[58] = 2; // last stage reached
    return bytes + std::string("\x01\x02\x10", 3);
}

// There is no `SetUp` here: the save files are part of the options the harness is built from, so a
// test passes its file to `Open`, which builds the game around it.
class ReplayPage : public testing::Test {
protected:
    // The title's replay popup leaves `mode` "read" and the file's path in `replayCurrent`.
    void Open(const std::string& contents, const char* name = "run.rpy") {
        HarnessOptions options = MenuHarnessOptions();
        // Empty contents mean that no file exists at all, while `replayCurrent` still names
        // run.rpy; this is how the missing file is tested.
        if (!contents.empty()) options.saveFiles = {{name, contents}};
        // A repeated `Open` replaces the whole game, so nothing carries over between loop passes
        // and `page` has to be looked up again.
        game = std::make_unique<GameHarness>(options);
        ASSERT_TRUE(game->Start()) << game->Log();
        FollowMenuDrawing();
        CInstance* any = game->AllInstances().front();
        const Local folder = ::game::BuiltinVariable(any, "working_directory");
        ::game::SetGlobal(kGlobal_mode, "read");
        ::game::SetGlobal(kGlobal_replayCurrent, folder + Local("run.rpy"));
        // Requested only after both globals are set, since the room chooses between the replay
        // page and the new game menu by them as it opens.
        game->RequestRoom(kRoom_rm_menu2);
        game->Run(1);
        ASSERT_EQ(game->Room(), kRoom_rm_menu2);
        page = Only(*game, kObject_obj_replay_show);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(game->Instances(kObject_obj_menu_difficulty_new).empty());
    }
    void TearDown() override { EXPECT_TRUE(game->Errors().empty()) << game->Log(); }
    // Runs one step of the game and returns the texts drawn in it, in drawing order. The log keeps
    // that step's other calls, so a test can go on to search it.
    std::vector<std::string> PageTexts() {
        Harness_CallLog().clear();
        game->Run(1);
        return CallsStartingWith("draw_text(");
    }

    std::unique_ptr<GameHarness> game;
    CInstance* page = nullptr;
};

TEST_F(ReplayPage, HeaderRestoresTheRunsSetUp) {
    Open(ReplayFile());
    EXPECT_EQ(game->BuiltinGlobal("lives"), 5);
    EXPECT_EQ(game->GlobalNumber(kGlobal_bombs), 2);
    EXPECT_EQ(game->GlobalNumber(kGlobal_playerChoice), 4);
    EXPECT_EQ(game->GlobalNumber(kGlobal_difficulty), 5);
    EXPECT_DOUBLE_EQ(game->GlobalNumber(kGlobal_pwr), 256.07) << "(100 x 256 + 7) / 100";
    EXPECT_EQ(game->GlobalNumber(kGlobal_lifePiece), 3);
    EXPECT_EQ(game->GlobalNumber(kGlobal_bombPiece), 1);
    EXPECT_EQ(game->GlobalNumber(kGlobal_gameMode), 1);
    EXPECT_EQ(game->GlobalNumber(kGlobal_stage), 0);
    EXPECT_EQ(Number(page, kSelf_repReadStage), 2);
    EXPECT_EQ(Number(page, kSelf_repReadScore), 1000000);
    EXPECT_EQ(Number(page, kSelf_repReadGraze), 12345);
    // The raw bytes are kept too, from entry 0 to entry 60, the last of the 61.
    EXPECT_EQ(game->GlobalElement(kGlobal_header, 0), 3);
    EXPECT_EQ(game->GlobalElement(kGlobal_header, 60), 0);
    EXPECT_EQ(game->GlobalText(kGlobal_mode), "read");
}

TEST_F(ReplayPage, ThePowerIsBytes40And41InHundredths) {
    struct Case {
        uint8_t high, low;
        double power;
    };
    // A recorded full power (128, and byte 41 left 0), and the low byte alone.
    for (const Case& c : {Case{128, 0, 327.68}, Case{0, 255, 2.55}}) {
        std::string file = ReplayFile();
        file[40] = static_cast<char>(c.high);
        file[41] = static_cast<char>(c.low);
        Open(file);
        EXPECT_DOUBLE_EQ(game->GlobalNumber(kGlobal_pwr), c.power) << int(c.high) << ", " << int(c.low);
    }
}

TEST_F(ReplayPage, ShowsTheHeadersTexts) {
    Open(ReplayFile());
    // The owner is padded to 32 characters, 1 + 3 + 28, rather than ending after the last letter.
    const std::string owner = " Ann" + std::string(28, ' ');
    // Matching the full list fixes the order of the lines and rules out extra ones. The file name
    // appears without the folder that `replayCurrent` holds, and the score and graze get thousands
    // separators.
    EXPECT_EQ(PageTexts(),
              (std::vector<std::string>{
                  "draw_text(96, 96, \"Replay Filename: run.rpy\")",
                  "draw_text(96, 116, \"Replay Owner: " + owner + "\")",
                  "draw_text(96, 136, \"Player: NULL\")",
                  "draw_text(96, 156, \"Game Mode: Practice Mode\")",
                  "draw_text(96, 176, \"Difficulty: Bonus\")",
                  "draw_text(96, 196, \"Stage: St0 -> St2\")",
                  "draw_text(96, 216, \"Score: 1,000,000\")",
                  "draw_text(96, 236, \"Graze: 12,345\")",
                  "draw_text(16, 280, \"Press SHOT button to load the replay#Press BOMB button to go back\")",
              }));
    // Searches the log left by `PageTexts` above, so the sprite must be drawn in the same step as
    // the texts.
    EXPECT_EQ(CountCalls("draw_sprite(87, 0, 16, 16)"), 1);
}

TEST_F(ReplayPage, NameTablesCoverEveryValue) {
    Open(ReplayFile());
    struct Case {
        GlobalSlot slot;
        double value;
        const char* line;
    };
    // A number past the last name shows NULL: game modes end at 3 and difficulties at 5.
    const Case cases[] = {
        {kGlobal_playerChoice, 0, "Player: VelkaA"},   {kGlobal_playerChoice, 3, "Player: Torvi"},
        {kGlobal_gameMode, 0, "Game Mode: Main Game"}, {kGlobal_gameMode, 3, "Game Mode: Boss Practice Mode"},
        {kGlobal_gameMode, 4, "Game Mode: NULL"},      {kGlobal_difficulty, 3, "Difficulty: Lunatic"},
        {kGlobal_difficulty, 4, "Difficulty: Extra"},  {kGlobal_difficulty, 6, "Difficulty: NULL"},
    };
    // The globals change after the file was loaded, and the page follows, so it looks the names up
    // again when drawing instead of keeping those of the header.
    for (const Case& c : cases) {
        ::game::SetGlobal(c.slot, c.value);
        const std::vector<std::string> texts = PageTexts();
        EXPECT_EQ(CountCalls(std::string("draw_text(96, ") +
                             (c.slot == kGlobal_playerChoice ? "136"
                              : c.slot == kGlobal_gameMode   ? "156"
                                                             : "176") +
                             ", \"" + c.line + "\")"),
                  1)
            << c.line;
    }
    ::game::SetGlobal(kGlobal_difficulty, "3");
    // Called only to refresh the log. As a number, 3 would have shown Lunatic.
    PageTexts();
    EXPECT_EQ(CountCalls("draw_text(96, 176, \"Difficulty: NULL\")"), 1) << "a text is no number";
}

TEST_F(ReplayPage, ShortOrMissingFilesReadAsZerosWithoutErrors) {
    // Cutting at 39 keeps bytes 0 to 38: lives (36) and the player choice (38) are still read,
    // while the difficulty (39) is the first byte missing and becomes 0.
    for (const std::string& contents : {ReplayFile().substr(0, 39), std::string()}) {
        SCOPED_TRACE(contents.size());
        Open(contents);
        EXPECT_EQ(game->BuiltinGlobal("lives"), contents.empty() ? 0 : 5);
        EXPECT_EQ(game->GlobalNumber(kGlobal_playerChoice), contents.empty() ? 0 : 4);
        EXPECT_EQ(game->GlobalNumber(kGlobal_difficulty), 0) << "past the end";
        EXPECT_EQ(Number(page, kSelf_repReadScore), 0);
        EXPECT_TRUE(game->Errors().empty()) << game->Log();
    }
}

TEST_F(ReplayPage, HeldShotStartsOnePlaybackAndBombReturnsToTheTitleToRecord) {
    Open(ReplayFile());
    // The shot is held over the three steps run next, so a page that reacted in each of them would
    // start three transitions.
    game->Press(kShot, game->StepCount(), game->StepCount() + 3);
    game->Run(3);
    EXPECT_EQ(game->Instances(kObject_obj_transition_next).size(), 1u) << "one transition while the shot is held";
    EXPECT_EQ(game->GlobalText(kGlobal_mode), "read");
    // Bomb is pressed while the playback's transition already exists, and it still leads to the
    // title and sets the mode back to "write".
    game->Press(kBomb, game->StepCount(), game->StepCount() + 1);
    game->Run(2);
    EXPECT_EQ(game->Room(), kRoom_rm_menu);
    EXPECT_EQ(game->GlobalText(kGlobal_mode), "write");
}

// The counterpart to `Open`: with no replay set up beforehand, the same room creates the
// difficulty menu and no replay page. It stands outside the fixture, so it checks the error log
// itself.
TEST(ReplayRoom, WithoutAReplayTheRoomSetsUpANewGame) {
    std::unique_ptr<GameHarness> game = StartInRoom(kRoom_rm_menu2);
    EXPECT_TRUE(game->Instances(kObject_obj_replay_show).empty());
    EXPECT_EQ(game->Instances(kObject_obj_menu_difficulty_new).size(), 1u);
    EXPECT_TRUE(game->Errors().empty()) << game->Log();
}

} // namespace
