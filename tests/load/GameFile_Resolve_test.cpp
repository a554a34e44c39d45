// The names of a loaded game resolved to ids: the variable and function records of the file
// with their occurrence chains patched in the bytecode, the link record's reference lists and
// call table, the compiled function table and the global-scope instance, and the fatal report
// of a name that nothing knows.
#include "load/Load_Hooks.h"
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"
#include "support/Hooks_Edit.h"
#include "support/Loaded_Tables.h"

#include "app/Main_Services.h"
#include "core/Code_Entry.h"
#include "core/Compiled_Code.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Global.h"
#include "core/Variable_Names.h"
#include "load/Game_Load.h"
#include "load/Game_Resolve.h"
#include "world/Event_Lists.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Timeline_Table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gamefile::Writer;

// The body is empty because the tests compare ids and never run the routine; the getter below is
// there for the same reason.
BUILTIN_ROUTINE(TestRoutine) {}
bool TestGetter(ZOObjectBase*, int32_t, RValue&) {
    return true;
}

// Registers a built-in function and a built-in variable once per process.
void RegisterTestBuiltins() {
    int32_t id;
    // Each name is looked up before it is added, so a repeated SetUp does not enter it twice. The
    // ids depend on what the process has registered so far, so the tests ask for them by name and
    // assume no number.
    if (!Function_Find("resolve_test_fn", &id)) Function_Add("resolve_test_fn", TestRoutine, 0, 0);
    if (Variable_BuiltIn_Find("resolve_test_var") < 0) Variable_BuiltIn_Add("resolve_test_var", TestGetter, nullptr);
}

// The end-game hook is a lambda that captures nothing, so it leaves its code here. SetUp sets it
// back to 0, which keeps a code from an earlier test from satisfying a later check.
int32_t g_endGameCode = 0;

// Gives each test its own end-game hook and quiet error settings, and puts the process-wide state
// back afterwards. The loader patches the image in place, so a test loads through Load and then
// reads the patched operands out of image_.
class GameResolve : public testing::Test {
protected:
    void SetUp() override {
        RegisterTestBuiltins();
        // The whole error state is copied before the first field changes, because TearDown writes
        // it back as one piece.
        savedState_ = g_ErrorState;
        ErrorRunHooks hooks{};
        hooks.endGame = [](int32_t code) { g_endGameCode = code; };
        savedHooks_ = Core_Hooks().errors.run;
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.errors.run = hooks; });
        g_ErrorState.headless = true;
        g_ErrorState.showErrors = false;
        g_endGameCode = 0;
    }
    void TearDown() override {
        GameData_Free(data_);
        LoadHooks load = Load_Hooks();
        // With the fill hook still set, the next test would load the game half of the link record
        // instead of its own file.
        load.gameCodeFillLink = nullptr;
        Load_SetHooks(load);
        LoadedTables_Free();
        Error_ResetState();
        // The restore comes after the reset; the other way round the reset would wipe the values
        // just put back.
        g_ErrorState = savedState_;
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.errors.run = savedHooks_; });
    }
    // Both passes over a writer-built file, then the name resolution.
    bool Load(std::vector<uint8_t> bytes) {
        // The bytes move into the fixture because data_ works on this memory after the call and
        // the tests read the patched words from it.
        image_ = std::move(bytes);
        // The second pass runs only when the first succeeded, so a false result can come from
        // either one, and data_.error is what the tests print.
        return Code_Load(data_, image_.data(), image_.size()) && LoadGameData(data_);
    }

    ConsoleCapture console_;
    GameData data_;
    std::vector<uint8_t> image_;
    ErrorState savedState_{};
    ErrorRunHooks savedHooks_{};
};

// Two code entries of four instruction pairs each; operand words carry a marker in the top bits.
std::vector<gamefile::CodeDef> TwoEntries() {
    // Each pair is an instruction word and an operand word, so the pairs start at bytes 0, 8, 16
    // and 24 and their operands lie 4 bytes further on. The two markers differ in how many top
    // bits they set, which shows exactly how much of the operand a format keeps.
    const std::vector<uint8_t> words = Bytecode({0x11, 0xA0000000u, 0x22, 0x50000000u, 0x33, 0, 0x44, 0});
    return {{.name = "code0", .bytecode = words}, {.name = "code1", .bytecode = words}};
}

TEST_F(GameResolve, NewFormatVariablesAndFunctionsArePatchedIntoEveryUse) {
    Writer writer;
    writer.Header({.version = 16});
    writer.Code(TwoEntries());
    // A use is a code entry and the byte offset of the instruction in it. Scope -5 puts "score"
    // among the global names and scope -1 puts "hp" among the instance names, each at its own id.
    // The id -6 sends the third name to the built-in table, so its operand gets the built-in's id
    // without the 100000 added to the others.
    writer.Variables({.globals = 4,
                      .instances = 2,
                      .variables = {{.name = "score", .scope = -5, .id = 3, .uses = {{0, 0}, {1, 0}}},
                                    {.name = "hp", .scope = -1, .id = 1, .uses = {{0, 8}}},
                                    {.name = "resolve_test_var", .scope = -1, .id = -6, .uses = {{1, 8}}}}});
    // The chain of "scr_move" runs from entry 0 to entry 1 at different offsets, so patching must
    // follow it across code entries.
    writer.Functions({.functions = {{.name = "scr_move", .uses = {{0, 16}, {1, 24}}},
                                    {.name = "resolve_test_fn", .uses = {{0, 24}}}}});
    // "scr_move" is second in the list but runs code 0. The expected operand 100001 therefore
    // proves that the script's index is used and not its code id.
    writer.Scripts({{.name = "scr_first", .code_id = 1}, {.name = "scr_move", .code_id = 0}});
    std::vector<uint8_t> bytes = writer.Build();
    // These are offsets, not pointers, so they still hold after the bytes have moved into image_.
    const uint32_t code0 = writer.BytecodeOffset(0), code1 = writer.BytecodeOffset(1);
    ASSERT_TRUE(Load(std::move(bytes))) << data_.error;

    int32_t builtin_function;
    ASSERT_TRUE(Function_Find("resolve_test_fn", &builtin_function));
    const int32_t builtin_variable = Variable_BuiltIn_Find("resolve_test_var");
    struct Use {
        uint32_t operand;
        uint32_t expected;
    };
    // An operand lies 4 bytes past its use: the use {0, 8} of "hp" is read at code0 + 12. For
    // "score" the marker 0xA0000000 joined with 100003 (0x186A3) gives 0xA00186A3.
    const Use uses[] = {
        {code0 + 4, 0xA0000000u | (100000 + 3)}, // score: top bits kept, global slot 3
        {code1 + 4, 0xA0000000u | (100000 + 3)},
        {code0 + 12, 0x50000000u | (100000 + 1)}, // hp: instance slot 1
        {code1 + 12, 0x50000000u | static_cast<uint32_t>(builtin_variable)},
        {code0 + 20, 100000 + 1}, // scr_move is script 1
        {code1 + 28, 100000 + 1},
        {code0 + 28, static_cast<uint32_t>(builtin_function)},
    };
    for (const Use& use : uses) {
        SCOPED_TRACE(use.operand);
        EXPECT_EQ(ImageU32(image_, use.operand), use.expected);
    }
    EXPECT_EQ(Variable_Global_Find("score"), 3);
    EXPECT_EQ(Variable_Instance_Find("hp"), 1);
    // The global-scope instance has room for every slot of both scopes.
    ASSERT_NE(Variable_GlobalObject(), nullptr);
    // The count is the larger of the two scopes, 4 globals against 2 instance slots, and not their
    // sum.
    EXPECT_EQ(Variable_GlobalObject()->SlotCount(), 4);
    EXPECT_EQ(console_.error.text, "");
}

TEST_F(GameResolve, OldFormatVariablesResolveThroughTheNameList) {
    Writer writer;
    writer.Header({.version = 14});
    writer.Code(TwoEntries());
    // Version 14 records are written with a name and uses alone, without scope or id, so the name
    // is all there is to resolve by. "speed_old" is used under both markers to show the mask on
    // each.
    writer.Variables({.variables = {{.name = "speed_old", .uses = {{0, 0}, {1, 8}}},
                                    {.name = "resolve_test_var", .uses = {{1, 0}}}}});
    std::vector<uint8_t> bytes = writer.Build();
    const uint32_t code0 = writer.BytecodeOffset(0), code1 = writer.BytecodeOffset(1);
    ASSERT_TRUE(Load(std::move(bytes))) << data_.error;
    // The id is asked for after the load, because the number depends on the names the list already
    // holds.
    const int32_t speed = Variable_Find("speed_old");
    ASSERT_GE(speed, 0);
    // The old format keeps the top three bits of the operand.
    EXPECT_EQ(ImageU32(image_, code0 + 4), 0xA0000000u | static_cast<uint32_t>(speed));
    // Three kept bits turn the marker 0x50000000 (0101 in binary) into 0x40000000 (0100). The new
    // format keeps the fourth bit as well, as the "hp" case above shows.
    EXPECT_EQ(ImageU32(image_, code1 + 12), 0x40000000u | static_cast<uint32_t>(speed));
    EXPECT_EQ(ImageU32(image_, code1 + 4),
              0xA0000000u | static_cast<uint32_t>(Variable_BuiltIn_Find("resolve_test_var")));
}

TEST_F(GameResolve, AMissingNameIsFatalWithItsTextAndStopsTheLoad) {
    struct Case {
        const char* what;
        bool function;
        const char* text;
    };
    const Case cases[] = {
        {"function", true, "Error on load\nUnable to find function no_such_function\n"},
        {"built-in variable", false, "Error on load\nUnable to find variable no_such_variable\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Writer writer;
        writer.Header({.version = 16});
        writer.Code(TwoEntries());
        if (c.function) {
            writer.Functions({.functions = {{.name = "no_such_function", .uses = {{0, 0}}}}});
        } else {
            // The id -6 marks the name as a built-in, which sends it to the table where it cannot
            // be found. An ordinary id would simply name a slot and load.
            writer.Variables({.globals = 1,
                              .instances = 1,
                              .variables = {{.name = "no_such_variable", .scope = -1, .id = -6, .uses = {{0, 0}}}}});
        }
        EXPECT_FALSE(Load(writer.Build()));
        EXPECT_STREQ(Error_LastText(), c.text);
        EXPECT_NE(console_.error.text.find(std::string("ERROR!!! :: ") + c.text), std::string::npos)
            << console_.error.text;
        EXPECT_TRUE(g_ErrorState.fatalLatch);
        // Both cases run inside one test, so the work of TearDown and SetUp is repeated here: the
        // data is freed, the error state reset and the quiet settings made again.
        GameData_Free(data_);
        Error_ResetState();
        g_ErrorState.headless = true;
        g_ErrorState.showErrors = false;
        // Without this the second search would also look through the first case's output.
        console_.error.text.clear();
    }
}

TEST_F(GameResolve, SlotCountsAboveTheLimitFailTheLoadBeforeAnythingIsAllocated) {
    struct Case {
        int32_t globals, instances;
        const char* error; // null: loads
    };
    // The limit itself is accepted and one more is refused, which pins the comparison to "more
    // than". The last case puts the largest int32_t in the other scope, so each count is shown to
    // be checked on its own.
    const Case cases[] = {
        {GAME_VARIABLE_SLOT_LIMIT, 1, nullptr},
        {GAME_VARIABLE_SLOT_LIMIT + 1, 1,
         "VARI chunk: global variable count 1048577 is more than the 1048576 slots a game may have"},
        {1, 0x7FFFFFFF,
         "VARI chunk: instance variable count 2147483647 is more than the 1048576 slots a game may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.globals);
        Writer writer;
        writer.Header({.version = 16});
        writer.Variables({.globals = c.globals, .instances = c.instances});
        const bool loaded = Load(writer.Build());
        if (c.error == nullptr) {
            EXPECT_TRUE(loaded) << data_.error;
            ASSERT_NE(Variable_GlobalObject(), nullptr);
            // The larger count decides again: 1048576 globals against 1 instance slot.
            EXPECT_EQ(Variable_GlobalObject()->SlotCount(), GAME_VARIABLE_SLOT_LIMIT);
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(data_.error, c.error);
            // Null shows that the count was refused before the object was made, and also that the
            // object of the round before is gone.
            EXPECT_EQ(Variable_GlobalObject(), nullptr);
        }
        GameData_Free(data_);
    }
}

TEST_F(GameResolve, AChildRunEndsTheGameAndGoesOnLoading) {
    g_ErrorState.childRun = true;
    Writer writer;
    writer.Header({.version = 16});
    writer.Code(TwoEntries());
    // The unknown name comes first on purpose: the patched use of the second name can then only
    // come from a loader that went on past the failure.
    writer.Functions(
        {.functions = {{.name = "no_such_function", .uses = {{0, 0}}}, {.name = "resolve_test_fn", .uses = {{1, 0}}}}});
    std::vector<uint8_t> bytes = writer.Build();
    const uint32_t code1 = writer.BytecodeOffset(1);
    EXPECT_TRUE(Load(std::move(bytes))) << data_.error;
    // The code arrives through the hook of SetUp, which had left 0 here.
    EXPECT_EQ(g_endGameCode, -100);
    EXPECT_STREQ(Error_LastText(), "Error on load\nUnable to find function no_such_function\n");
    int32_t id;
    ASSERT_TRUE(Function_Find("resolve_test_fn", &id));
    EXPECT_EQ(ImageU32(image_, code1 + 4), static_cast<uint32_t>(id)) << "later names still resolve";
}

// ---- the link record of the compiled game half ------------------------------------------

int g_eventRuns = 0;
void CountingEvent(CInstance*, CInstance*) {
    ++g_eventRuns;
}
RValue& ScriptReturningSeven(CInstance*, CInstance*, RValue& result, int, RValue**) {
    result = make_real(7);
    return result;
}

// The row number is the code id: the script in CompiledGame names row 0 and the object event names
// row 1. A row fills the column of its own kind and leaves the other null. There is no closing
// row, so function_count in FillTestLink has to match the number of rows.
const CompiledCodeEntry kCompiledTable[] = {
    {"vtl_Script_scr_seven", nullptr, ScriptReturningSeven},
    {"vtl_Object_obj_a_Create_0", CountingEvent, nullptr},
};

VariableRef g_varLives{"lives", 0};
VariableRef g_varHp{"hp", 1};
// The -1 means not resolved yet. The load writes the built-in's id into this object, so the value
// outlives a test.
VariableRef g_varBuiltin{"resolve_test_var", -1};
// A null ends this list and the function lists below, since the link record carries no length for
// them.
VariableRef* g_variableRefs[] = {&g_varLives, &g_varHp, &g_varBuiltin, nullptr};
FunctionRef g_fnBuiltin{"resolve_test_fn", -1};
FunctionRef g_fnScript{"scr_seven", -1};
FunctionRef* g_functionRefs[] = {&g_fnBuiltin, &g_fnScript, nullptr};
FunctionRef g_fnMissing{"not_a_builtin", -1};
// A reference that resolves stands before the missing one, so the failure is met in the middle of
// the list.
FunctionRef* g_missingRefs[] = {&g_fnBuiltin, &g_fnMissing, nullptr};

// The link record takes a bare pointer to these bytes, so they live at file scope and must not be
// changed while a game is loaded from them.
std::vector<uint8_t> g_embedded;
FunctionRef** g_linkFunctions = g_functionRefs;

void FillTestLink(CodeLinkRecord* link) {
    link->image = g_embedded.data();
    link->image_size = static_cast<uint32_t>(g_embedded.size());
    // The three names of the variable list are more than the 2 global slots and fewer than the 5
    // instance slots, so one load covers both a list that is cut off and one that runs out early.
    link->global_count = 2;
    link->instance_count = 5;
    link->function_count = 2;
    link->variables = g_variableRefs;
    link->functions = g_linkFunctions;
    link->function_table = kCompiledTable;
}

std::vector<uint8_t> CompiledGame() {
    Writer writer;
    writer.Header({.version = 16});
    writer.Scripts({{.name = "scr_seven", .code_id = 0}});
    writer.Objects({{.name = "obj_a", .events = {{0, 0, {1}}}}});
    return writer.Build();
}

TEST_F(GameResolve, TheLinkRecordNamesSlotsAndResolvesItsReferencesAndCallTable) {
    g_embedded = CompiledGame();
    g_linkFunctions = g_functionRefs;
    // An earlier load may have written the id already; starting from -1 makes the later check
    // depend on this load.
    g_varBuiltin.id = -1;
    LoadHooks load = Load_Hooks();
    load.gameCodeFillLink = FillTestLink;
    Load_SetHooks(load);
    // No game file is named here. The call fills data_.image and data_.size, which the first pass
    // then takes.
    ASSERT_TRUE(RunnerLoadGame(data_, {}));
    ASSERT_TRUE(Code_Load(data_, data_.image, data_.size)) << data_.error;
    ASSERT_TRUE(LoadGameData(data_)) << data_.error;

    EXPECT_TRUE(Code_IsCompiledMode());
    EXPECT_EQ(Code_CompiledCount(), 2);
    // Every slot of the compiled code is named in both scopes (as far as the list goes).
    EXPECT_EQ(Variable_Instance_Find("lives"), 0);
    // The slot is the name's position in the list, 2, although its reference ends up with the
    // built-in's id.
    EXPECT_EQ(Variable_Instance_Find("resolve_test_var"), 2);
    EXPECT_EQ(Variable_Global_Find("hp"), 1);
    EXPECT_EQ(Variable_Global_Find("resolve_test_var"), -1) << "only two global slots";
    EXPECT_EQ(g_varBuiltin.id, Variable_BuiltIn_Find("resolve_test_var"));
    ASSERT_NE(Variable_GlobalObject(), nullptr);
    EXPECT_EQ(Variable_GlobalObject()->SlotCount(), 5);

    int32_t builtin;
    ASSERT_TRUE(Function_Find("resolve_test_fn", &builtin));
    EXPECT_EQ(g_fnBuiltin.id, builtin);
    // Script ids start at 100000, and "scr_seven" is script 0.
    EXPECT_EQ(g_fnScript.id, 100000);
    EXPECT_EQ(Compiled_CallTableId(0), builtin);
    EXPECT_EQ(Compiled_CallTableId(1), 100000);
    // The call table follows the order of the reference list, which has two entries, so index 2 is
    // the first past its end and gives -1.
    EXPECT_EQ(Compiled_CallTableId(2), -1);
    EXPECT_EQ(console_.error.text, "");
}

TEST_F(GameResolve, AMissingFunctionOfTheLinkRecordIsFatal) {
    g_embedded = CompiledGame();
    g_linkFunctions = g_missingRefs;
    LoadHooks load = Load_Hooks();
    load.gameCodeFillLink = FillTestLink;
    Load_SetHooks(load);
    ASSERT_TRUE(RunnerLoadGame(data_, {}));
    ASSERT_TRUE(Code_Load(data_, data_.image, data_.size)) << data_.error;
    EXPECT_FALSE(LoadGameData(data_));
    EXPECT_STREQ(Error_LastText(), "Error on load\nUnable to find function not_a_builtin\n");
}

TEST_F(GameResolve, AnObjectEventRunsItsCompiledFunctionThroughTheLoadersWiring) {
    g_embedded = CompiledGame();
    g_linkFunctions = g_functionRefs;
    LoadHooks load = Load_Hooks();
    load.gameCodeFillLink = FillTestLink;
    Load_SetHooks(load);
    EventCodeRunner saved = World_Hooks().events.codeRunner;
    // Execute reaches compiled code through this hook, so the test installs the loader's own
    // runner and puts the earlier one back at its end.
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, GameCode_RunEvent);
    ASSERT_TRUE(RunnerLoadGame(data_, {}));
    ASSERT_TRUE(Code_Load(data_, data_.image, data_.size)) << data_.error;
    ASSERT_TRUE(LoadGameData(data_)) << data_.error;

    const CEvent* create = Object_Lookup(0)->FindEvent(0, 0);
    ASSERT_NE(create, nullptr);
    g_eventRuns = 0;
    // Null instances are enough because CountingEvent touches neither argument.
    EXPECT_TRUE(create->Execute(nullptr, nullptr));
    EXPECT_TRUE(create->Execute(nullptr, nullptr));
    EXPECT_EQ(g_eventRuns, 2);
    // A code index outside every table runs nothing.
    EXPECT_FALSE(GameCode_RunEvent(2, nullptr, nullptr));
    EXPECT_FALSE(GameCode_RunEvent(-1, nullptr, nullptr));
    EXPECT_EQ(g_eventRuns, 2);
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, saved);
}

} // namespace
