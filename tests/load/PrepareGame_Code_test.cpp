// The prepare steps that need the game's code: the game constants of the options chunk and the
// script table (bound to the compiled functions, the global start-up code run once).
#include "load/Load_Hooks.h"
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"
#include "support/Hooks_Edit.h"
#include "support/Loaded_Tables.h"

#include "core/Code_Entry.h"
#include "core/Compiled_Code.h"
#include "core/Console_Output.h"
#include "core/Constant_Table.h"
#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "core/Value_RValue.h"
#include "core/Variable_Names.h"
#include "load/Game_Load.h"
#include "load/Game_Prepare.h"
#include "world/Event_Lists.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Timeline_Table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using gamefile::Writer;

// Both lists are globals because the message box hook below captures nothing and can reach only
// static storage. They outlive each fixture object, so SetUp empties them before a test looks at
// them.
std::vector<std::string> g_shown;
std::vector<std::string> g_constantBoxes;
int g_globalRuns = 0;

void CodeCountingEvent(CInstance*, CInstance*) {
    ++g_globalRuns;
}
// Frees whatever the caller's result slot held before overwriting it, since a plain assignment
// could leak an owned string, and hands the same slot back by reference. The arguments are
// ignored, so the test may pass nulls for them.
RValue& CodeScriptReturningSeven(CInstance*, CInstance*, RValue& result, int, RValue**) {
    RValue_Free(result);
    result = make_real(7);
    return result;
}
// The order matters: the compiled test writes script code id 0 and global code id 1, which line up
// with these two positions. A script fills the last slot of its entry, an event function the
// middle one.
const CompiledCodeEntry kCodeCompiledTable[] = {
    {"vtl_Script_scr_seven", nullptr, CodeScriptReturningSeven},
    {"vtl_GlobalScript_init", CodeCountingEvent, nullptr},
};

// FillCompiledLink receives nothing but the link record, so the image has to be reachable from a
// global. The link keeps a bare pointer into this vector, which therefore must not be changed
// while a game loaded from it is in use.
std::vector<uint8_t> g_codeEmbedded;
void FillCompiledLink(CodeLinkRecord* link) {
    link->image = g_codeEmbedded.data();
    link->image_size = static_cast<uint32_t>(g_codeEmbedded.size());
    link->function_count = 2;
    link->function_table = kCodeCompiledTable;
}

class PrepareGameCode : public testing::Test {
protected:
    void SetUp() override {
        // The error state and run hooks are copied before anything below changes them, so TearDown
        // can put back what was there.
        savedState_ = g_ErrorState;
        savedHooks_ = Core_Hooks().errors.run;
        // With an empty set of run hooks, an error raised in these tests cannot call functions
        // installed earlier.
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.errors.run = {}; });
        g_ErrorState.headless = true;
        g_ErrorState.showErrors = false;
        // The message boxes shown, by what showed them: a prepare step's failure message, or a
        // constant name the constant table refused.
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.console.messageBox = [](const char* caption, const char* text) {
                // With caption "A" and text "b" this records "A\nb"; a null caption leaves the
                // text alone, which is the form the expected messages below have.
                std::string shown = caption != nullptr ? std::string(caption) + "\n" + text : text;
                (shown.rfind("Constant name ", 0) == 0 ? g_constantBoxes : g_shown).push_back(std::move(shown));
                return true;
            };
        });
        g_shown.clear();
        g_constantBoxes.clear();
        g_globalRuns = 0;
    }
    void TearDown() override {
        GameData_Free(data_);
        LoadHooks load = Load_Hooks();
        // The link hook is global, so leaving it set would offer this fixture's embedded image to
        // later tests.
        load.gameCodeFillLink = nullptr;
        Load_SetHooks(load);
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.console.messageBox = nullptr; });
        LoadedTables_Free();
        Error_ResetState();
        // Restored after the reset, so that the saved copy is what finally stays.
        g_ErrorState = savedState_;
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.errors.run = savedHooks_; });
    }
    // Reads `bytes` as the embedded game of a compiled game half, or as a plain file image.
    bool Load(std::vector<uint8_t> bytes, bool compiled) {
        if (compiled) {
            g_codeEmbedded = std::move(bytes);
            LoadHooks load = Load_Hooks();
            load.gameCodeFillLink = FillCompiledLink;
            Load_SetHooks(load);
            if (!RunnerLoadGame(data_, {})) return false;
        } else {
            // The bytes move into the member first because data_ takes only a pointer and a size;
            // the local parameter would be gone when Load returns.
            image_ = std::move(bytes);
            data_.image = image_.data();
            data_.size = image_.size();
        }
        // Code_Load comes first, and its failure skips LoadGameData. On false the tests read the
        // reason from data_.error.
        return Code_Load(data_, data_.image, data_.size) && LoadGameData(data_);
    }

    ConsoleCapture console_;
    GameData data_;
    std::vector<uint8_t> image_;
    ErrorState savedState_{};
    ErrorRunHooks savedHooks_{};
};

TEST_F(PrepareGameCode, TheGameConstantsAreDefinedInOrder) {
    Writer writer;
    writer.Header({});
    // The second name is written with spaces around it and must be found without them. The third
    // has an earlier constant as its value, so it resolves to 3 only if MAX_LIVES is already
    // defined.
    writer.Options({.constants = {{"MAX_LIVES", "3"}, {" TITLE ", "\"Shmup\""}, {"LIVES_AGAIN", "MAX_LIVES"}}});
    ASSERT_TRUE(Load(writer.Build(), false)) << data_.error;
    ASSERT_TRUE(PrepareGame_Steps());
    const struct {
        const char* name;
        double number;
        const char* text;
    } cases[] = {{"MAX_LIVES", 3, nullptr}, {"TITLE", 0, "Shmup"}, {"LIVES_AGAIN", 3, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RValue value = make_undefined();
        ASSERT_TRUE(Code_Constant_Find(c.name, value));
        // A non-null text marks a string constant; the number in that row, 0 for TITLE, is then
        // not compared.
        if (c.text != nullptr) {
            ASSERT_EQ(value.kind, VALUE_STRING);
            EXPECT_STREQ(RValue_GetText(value), c.text);
        } else {
            ASSERT_EQ(value.kind, VALUE_REAL);
            EXPECT_EQ(value.real, c.number);
        }
        RValue_Free(value);
    }
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(PrepareGameCode, AnInvalidConstantNameStopsThePreparation) {
    Writer writer;
    writer.Header({});
    // The bad name sits in the middle to show where the step stops: GOOD stays defined, while
    // AFTER is never reached.
    writer.Options({.constants = {{"GOOD", "1"}, {"1bad", "2"}, {"AFTER", "3"}}});
    ASSERT_TRUE(Load(writer.Build(), false)) << data_.error;
    EXPECT_FALSE(PrepareGame_Steps());
    EXPECT_EQ(g_constantBoxes, std::vector<std::string>{"Constant name 1bad  is not valid."});
    // Two boxes appear for one fault: the constant table names the refused constant, then the step
    // reports its own failure.
    EXPECT_EQ(g_shown, std::vector<std::string>{"Failed to define the constants."});
    RValue value = make_undefined();
    EXPECT_TRUE(Code_Constant_Find("GOOD", value));
    EXPECT_FALSE(Code_Constant_Find("AFTER", value));
    RValue_Free(value);
}

TEST_F(PrepareGameCode, CompiledScriptsAreBoundAndTheGlobalStartUpCodeRunsOnce) {
    Writer writer;
    writer.Header({});
    // The second entry is an absent script, which still takes up an index: Script_Number gives 2
    // although one script can run.
    writer.Scripts({{.name = "scr_seven", .code_id = 0}, {.present = false}});
    writer.GlobalCode({1});
    ASSERT_TRUE(Load(writer.Build(), true)) << data_.error;
    EXPECT_EQ(g_globalRuns, 0) << "nothing runs while loading";
    ASSERT_TRUE(PrepareGame_Steps());
    EXPECT_EQ(g_globalRuns, 1);
    EXPECT_EQ(Script_Number(), 2);
    EXPECT_EQ(Script_Find("scr_seven"), 0);
    ASSERT_NE(Script_Data(0), nullptr);
    // Compares addresses, not contents: the script must point at the table entry itself.
    EXPECT_EQ(Script_Data(0)->GetCompiled(), &kCodeCompiledTable[0]);
    RValue result = make_undefined();
    EXPECT_TRUE(Script_Perform(0, nullptr, nullptr, 0, result, nullptr));
    ASSERT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.real, 7);
    RValue_Free(result);
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(PrepareGameCode, AScriptWithNothingToRunFailsTheScriptsStep) {
    // No compiled code and no bytecode: the script cannot be prepared.
    Writer writer;
    writer.Header({});
    writer.Scripts({{.name = "scr_orphan", .code_id = 0}});
    ASSERT_TRUE(Load(writer.Build(), false)) << data_.error;
    EXPECT_FALSE(PrepareGame_Steps());
    EXPECT_EQ(g_shown, std::vector<std::string>{"Failed to compile the scripts."});
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // rest of the error text open.
    EXPECT_EQ(std::string(Error_LastText()).rfind("COMPILATION ERROR in Script: scr_orphan\n", 0), 0u)
        << Error_LastText();
}

TEST_F(PrepareGameCode, AGlobalCodeListRunningPastItsChunkFailsTheLoad) {
    Writer writer;
    writer.Header({});
    // The first four bytes are the count, 5 in little-endian order. Only four more bytes follow,
    // too few for five entries, so the load has to fail before any prepare step.
    writer.Raw("GLOB", {5, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_FALSE(Load(writer.Build(), false));
    EXPECT_EQ(data_.error, "GLOB chunk: count 5 runs past the chunk");
}

} // namespace
