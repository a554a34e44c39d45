// The game's options reach the parts of the runner that follow them once the load's second pass is
// over: the collision spatial index and its box rounding, the missing-variable rule, whether every
// error is fatal, whether error dialogs show and whether Alt+Enter switches full screen. A file
// without an options chunk gives the defaults, which also undo "-noerrors".
#include "core/Error_Runtime.h"
#include "core/Variable_List.h"
#include "gamefile/Game_Options.h"
#include "gfx/Window_Main.h"
#include "load/Game_Load.h"
#include "support/GameFile_Fixture.h"
#include "world/Collision_Instance.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct HandedOn {
    bool tree_mode;
    Collision_Rounding rounding;
    bool missing_is_error;
    bool abort_on_all_errors;
    bool alt_enter;
};

struct OptionsCase {
    const char* what;
    std::optional<uint32_t> flags; // none: no options chunk
    HandedOn expected;
};

class GameFileOptionsHandedOn : public ::testing::Test {
protected:
    void TearDown() override {
        Collision_SetTreeMode(false, false);
        VariableList_SetMissingIsError(false);
        g_ErrorState.abortOnAllErrors = false;
        g_ErrorState.showErrors = true;
        g_Window.allowFullscreenToggle = true;
    }
};

TEST_F(GameFileOptionsHandedOn, EachOptionReachesWhatFollowsIt) {
    const OptionsCase cases[] = {
        {"no options chunk", std::nullopt, {false, COLLISION_ROUND_NEAREST, false, false, true}},
        {"cursor only", OPTION_SHOW_CURSOR, {false, COLLISION_ROUND_NEAREST, false, false, false}},
        {"Alt+Enter", OPTION_ALT_ENTER, {false, COLLISION_ROUND_NEAREST, false, false, true}},
        {"spatial index", OPTION_SPATIAL_INDEX, {true, COLLISION_ROUND_TRUNCATE, false, false, false}},
        {"spatial index, rounded boxes",
         OPTION_SPATIAL_INDEX | OPTION_BOX_ROUNDING,
         {true, COLLISION_ROUND_NEAREST, false, false, false}},
        {"rounded boxes alone", OPTION_BOX_ROUNDING, {false, COLLISION_ROUND_NEAREST, false, false, false}},
        {"missing variables are errors",
         OPTION_MISSING_VARIABLES_ARE_ERRORS,
         {false, COLLISION_ROUND_NEAREST, true, false, false}},
        {"abort on all errors", OPTION_ABORT_ON_ALL_ERRORS, {false, COLLISION_ROUND_NEAREST, false, true, false}},
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // What the last game or the command line left: every one the other way round.
        Collision_SetTreeMode(!c.expected.tree_mode, false);
        VariableList_SetMissingIsError(!c.expected.missing_is_error);
        g_ErrorState.abortOnAllErrors = !c.expected.abort_on_all_errors;
        g_ErrorState.showErrors = false; // "-noerrors"
        g_Window.allowFullscreenToggle = !c.expected.alt_enter;
        gamefile::Writer writer;
        writer.Header({});
        if (c.flags) writer.Options({.flags = *c.flags});
        LoadedGame game(writer.Build());
        ASSERT_TRUE(game.Load()) << game.data.error;
        EXPECT_EQ(Collision_TreeMode(), c.expected.tree_mode);
        EXPECT_EQ(Collision_BoxRounding(), c.expected.rounding);
        EXPECT_EQ(VariableList_MissingIsError(), c.expected.missing_is_error);
        EXPECT_EQ(g_ErrorState.abortOnAllErrors, c.expected.abort_on_all_errors);
        EXPECT_EQ(g_Window.allowFullscreenToggle, c.expected.alt_enter);
        EXPECT_TRUE(g_ErrorState.showErrors) << "the options' defaults show error dialogs again";
    }
}

} // namespace
