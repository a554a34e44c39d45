// What each pass of the program starts and ends with: the run globals Run_InitCaptions makes
// (captions, score, lives, health, the application surface absent) and what the pass's final
// clean-up leaves for the next one; the forms of the start-up and the high-score strings the
// shutdown puts back.
#include "app/Main_World.h"
#include "builtins/Builtin_HighScore.h"
#include "gfx/GR_Surface.h"
#include "platform/Dialog_Error.h"
#include "platform/HighScore_Table.h"
#include "render/AppSurface_Main.h"
#include "world/Event_Dispatch.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every value these tests touch lives in program-wide state, so a test first dirties it, then runs
// the start or the end of a pass, then reads it back. TearDown resets the globals, both
// application surface records, automatic drawing and the pending room, so that a failed
// expectation does not leak into the next test.
class MainPassState : public ::testing::Test {
protected:
    void TearDown() override {
        Variable_GlobalState_Reset();
        g_ApplicationSurface = SApplicationSurface{};
        AppSurface_Settings() = AppSurfaceSettings{};
        Step_SetAutomaticDraw(true);
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
    }
    static std::string Caption(const RefString* caption) {
        return caption != nullptr && caption->text != nullptr ? caption->text : "<none>";
    }
};

TEST_F(MainPassState, ThePassStartsWithTheCaptionsScoreShownAndNoApplicationSurface) {
    GlobalVariableState& globals = Variable_GlobalState();
    // Each value set here differs from the one expected after the call, so a field that was merely
    // left alone fails: lives goes in as 3 and must come out as -1.
    globals.score = 120;
    globals.lives = 3;
    globals.show_lives = 1;
    globals.cursor_sprite = 4;
    Step_SetAutomaticDraw(false);
    Event_SetNewRoom(2);
    g_ApplicationSurface.id = 5;
    AppSurface_Settings().draw_enabled = false;
    Run_SetRunning(1);

    ASSERT_TRUE(Run_InitCaptions());
    EXPECT_EQ(Caption(globals.caption_score), "Score: ");
    EXPECT_EQ(Caption(globals.caption_lives), "Lives: ");
    EXPECT_EQ(Caption(globals.caption_health), "Health: ");
    EXPECT_EQ(globals.caption_score->refCount, 1);
    EXPECT_EQ(globals.score, 0);
    EXPECT_EQ(globals.lives, -1);
    EXPECT_EQ(globals.health, 100.0);
    EXPECT_EQ(globals.show_score, 1);
    EXPECT_EQ(globals.show_lives, 0);
    EXPECT_EQ(globals.show_health, 0);
    EXPECT_EQ(globals.show_score_set, 0);
    EXPECT_EQ(globals.cursor_sprite, -1);
    EXPECT_EQ(Run_GetRunning(), 0);
    EXPECT_TRUE(Step_AutomaticDraw());
    EXPECT_EQ(Event_NewRoom(), EVENT_NO_NEW_ROOM);
    // application_surface reads the absent surface's id until the drawing pass makes one.
    EXPECT_EQ(globals.application_surface, kNoApplicationSurface);
    // The line above compares with the constant by name; this one pins its number. 0xFEEEDEAD does
    // not fit a positive int32_t, so the id reads as -17899859.
    EXPECT_EQ(globals.application_surface, int32_t(0xFEEEDEADu));
    EXPECT_EQ(g_ApplicationSurface.id, kNoApplicationSurface);
    EXPECT_EQ(g_ApplicationSurface.width, -1);
    EXPECT_EQ(g_ApplicationSurface.height, -1);
    EXPECT_TRUE(AppSurface_Settings().draw_enabled);
}

TEST_F(MainPassState, TheFinalCleanUpLeavesTheNextPassNothingOfThisOne) {
    // The captions have to exist first, or the null check after the clean-up would prove nothing.
    ASSERT_TRUE(Run_InitCaptions());
    GlobalVariableState& globals = Variable_GlobalState();
    globals.game_id = 77;
    globals.working_directory = "/games/old/";
    globals.score = 5;
    g_ApplicationSurface.id = 9;
    Step_SetCount(40);
    Event_SetNewRoom(3);
    // The reference taken above is read again after this call, so the clean-up has to reset the
    // state in place.
    Main_FinalCleanup();
    EXPECT_EQ(globals.caption_score, nullptr);
    EXPECT_EQ(globals.game_id, 0);
    EXPECT_EQ(globals.working_directory, "");
    EXPECT_EQ(globals.score, 0);
    EXPECT_EQ(globals.application_surface, kNoApplicationSurface);
    EXPECT_EQ(g_ApplicationSurface.id, kNoApplicationSurface);
    EXPECT_EQ(Step_Count(), 0);
    // The room change to 3 requested above must not survive, or the next pass would begin with it
    // pending.
    EXPECT_EQ(Event_NewRoom(), EVENT_NO_NEW_ROOM);
    EXPECT_EQ(Run_GetRunning(), 0);
    EXPECT_EQ(Run_RoomTableSize(), 0);
}

TEST(MainPassForms, EachPassCreatesItsFormsAnew) {
    HighScore_Display().border = false;
    HighScore_Display().fontName = "Serif";
    HighScore_CreateForm();
    EXPECT_TRUE(HighScore_Display().border);
    EXPECT_EQ(HighScore_Display().fontName, "Times New Roman");
    Splash_Settings().width = 99;
    Splash_CreateForm();
    EXPECT_EQ(Splash_Settings().width, 640);
    // The error dialog keeps its text and the Ignore choice in the error form.
    ErrorDialog_SetBox(
        [](const char*, const char*, const int*, const char* const*, int) { return ERROR_DIALOG_IGNORE; }, nullptr);
    // The installed box answers Ignore at once, so no real dialog opens. Show returns 0 for that
    // answer, and its second argument is what ignoreAllowed records.
    EXPECT_EQ(ErrorDialog_Show("the report", true), 0);
    EXPECT_EQ(ErrorDialog_Form().text, "the report");
    EXPECT_TRUE(ErrorDialog_Form().ignoreAllowed);
    ErrorDialog_CreateForm();
    EXPECT_EQ(ErrorDialog_Form().text, "");
    EXPECT_FALSE(ErrorDialog_Form().ignoreAllowed);
    // The box is shared by the whole program, so it is taken out again here.
    ErrorDialog_SetBox(nullptr, nullptr);
}

TEST(MainPassForms, TheShutdownPutsTheHighScoreStringsBack) {
    HighScore_Captions().title = "Best";
    // An absent string is a different state from an empty one, and it too must get its default
    // back.
    HighScore_Captions().nobody = std::nullopt;
    HighScore_FreeStrings();
    EXPECT_EQ(HighScore_Captions().title, std::optional<std::string>("Top Ten Players"));
    EXPECT_EQ(HighScore_Captions().nobody, std::optional<std::string>("<nobody>"));
    EXPECT_EQ(HighScore_Captions().escape, std::optional<std::string>("press <Escape> to close"));
}

} // namespace
