// Code entries and scripts run through a table of test compiled functions: binding by
// code-entry index, the execution switch, constants, the code-entry table, the script
// table's look-ups and the argument hand-over of script calls.
#include "core/Code_Entry.h"
#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "core/Value_Model.h"
#include "core/vm/VM_Exec.h"
#include "support/Console_Capture.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Shared record of what ran and in which order. The test functions append to it, SetUp clears it,
// and an empty log is the proof that nothing ran.
std::vector<std::string> s_log;
// Made-up addresses that serve as identities: the functions here compare them and must not read
// through them.
CInstance* const kSelf = reinterpret_cast<CInstance*>(0x1000);
CInstance* const kOther = reinterpret_cast<CInstance*>(0x2000);

// Writes " ?" for any instance other than the expected one in its place, so swapped or foreign
// instances change the logged text.
void LogEvent(const char* what, CInstance* self, CInstance* other) {
    s_log.push_back(std::string(what) + (self == kSelf ? " self" : " ?") + (other == kOther ? " other" : " ?"));
}
void Event_Create(CInstance* self, CInstance* other) {
    LogEvent("create", self, other);
}
void Event_Step(CInstance* self, CInstance* other) {
    LogEvent("step", self, other);
}

// scr_sum(a, b): a + b, and records what the arguments looked like.
RValue& Script_Sum(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
    s_log.push_back("sum argc " + std::to_string(argc) + " argument_count " + std::to_string(g_ArgumentCount));
    // The caller's result may already hold a value, so it is released before being overwritten.
    // The sum then starts from a real 0, which also makes it the answer for no arguments.
    RValue_Free(result);
    result = make_real(0);
    for (int i = 0; i < argc; ++i) RValue_AddAssign(result, *args[i]);
    return result;
}
RValue& Script_Hello(CInstance*, CInstance*, RValue& result, int, RValue**) {
    RValue_SetString(result, "hello");
    return result;
}

// The position in this table is the code-entry index that the tests pass around: 0 and 1 are
// scripts, 2 and 3 events. An event fills the second field and a script the third. Inserting a row
// in front shifts the indices in the tests, and the row count is passed separately to
// Code_SetCompiledTable.
const CompiledCodeEntry kCompiled[] = {
    {"vtl_Script_scr_sum", nullptr, &Script_Sum},
    {"vtl_Script_scr_hello", nullptr, &Script_Hello},
    {"vtl_Object_obj_player_Create_0", &Event_Create, nullptr},
    {"vtl_Object_obj_player_Step_0", &Event_Step, nullptr},
};

// The code table, execution switch, script table, entry table, error state and bytecode hooks are
// global, so each test starts from the same setting and puts it back. Tests may therefore change
// the table or turn execution off without undoing it themselves.
class CodeEntries : public ::testing::Test {
protected:
    void SetUp() override {
        s_log.clear();
        Code_SetCompiledTable(kCompiled, 4);
        Code_SetExecution(true);
        Script_Free();
        Code_FreeEntries();
        Error_ResetState();
    }
    void TearDown() override {
        Script_Free();
        Code_FreeEntries();
        Code_SetCompiledTable(nullptr, 0);
        // Removes the bytecode source a test may have installed. The string cache is reset after
        // it, so nothing cached for that source carries over to the next test.
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.bytecode = {}; });
        VM_ResetStringCache();
        Code_SetExecution(true);
        Script_SetPrepareContext({});
    }
};
} // namespace

TEST_F(CodeEntries, EventsRunTheirCompiledFunctionByIndex) {
    // The second argument picks the kind: 0 gives CODE_KIND_RUN and 1 gives
    // CODE_KIND_RUN_CONSTRUCTOR. Both kinds run their event, and running step before create shows
    // that the log follows the calls and not the construction.
    CCode create(2, 0);
    CCode step(3, 1);
    EXPECT_STREQ(create.m_name, "vtl_Object_obj_player_Create_0");
    EXPECT_EQ(create.m_kind, CODE_KIND_RUN);
    EXPECT_EQ(step.m_kind, CODE_KIND_RUN_CONSTRUCTOR);
    RValue result = make_undefined();
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &step, result));
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &create, result));
    EXPECT_EQ(s_log, (std::vector<std::string>{"step self other", "create self other"}));
}

TEST_F(CodeEntries, IndicesOutsideTheCompiledTableRunNothing) {
    // With 4 table rows, index 4 is the first one past the end. Such an entry binds to no function
    // and no name, yet executing it reports success and leaves the result undefined.
    for (int32_t index : {4, 1000, -1}) {
        CCode code(index, 0);
        EXPECT_EQ(code.m_pCompiled, nullptr);
        EXPECT_EQ(code.m_name, nullptr);
        RValue result = make_undefined();
        EXPECT_TRUE(Code_Execute(kSelf, kOther, &code, result));
        EXPECT_TRUE(is_undefined(result));
    }
    EXPECT_TRUE(s_log.empty());
}

TEST_F(CodeEntries, ListedEntriesAreThoseWithAnIndex) {
    int32_t before = Code_ListedCount();
    {
        // Entries join the list at its head and leave it when destroyed. With a, unlisted and b
        // made in this order, the list reads b, a: index -1 is not linked in, which is why the
        // count rises by 2 and not 3.
        CCode a(0, 0);
        CCode unlisted(-1, 0);
        CCode b(3, 0);
        EXPECT_EQ(Code_ListedCount(), before + 2);
        EXPECT_EQ(Code_FirstListed(), &b);
        EXPECT_EQ(b.m_pNext, &a);
    }
    EXPECT_EQ(Code_ListedCount(), before);
}

TEST_F(CodeEntries, OldExecRunsNothingAndReportsSuccess) {
    Code_SetExecution(false);
    CCode step(3, 0);
    CCode constant(-1, 0);
    // Even a constant, which needs no function, must not reach the result while execution is off.
    constant.SetConstant(make_real(5));
    RValue result = make_undefined();
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &step, result));
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &constant, result));
    EXPECT_TRUE(s_log.empty());
    EXPECT_TRUE(is_undefined(result));

    // Preparing scripts must still succeed with execution off.
    ScriptRecord scripts[] = {{"scr_sum", 0}};
    ASSERT_TRUE(Script_LoadRecords(scripts, 1));
    ASSERT_TRUE(Script_Prepare());
}

TEST_F(CodeEntries, AConstantEntryGivesItsValueEveryRunByReference) {
    CCode code(-1, 0);
    RValue text = make_string("kept text");
    code.SetConstant(text);
    // The entry holds its own reference, so freeing the caller's leaves it as sole owner with a
    // count of 1. Two runs raise that to 3, and freeing both results brings it back to 1.
    RValue_Free(text);
    RValue first = make_real(1);
    RValue second = make_undefined();
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &code, first));
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &code, second));
    ASSERT_TRUE(is_string(first));
    EXPECT_STREQ(RValue_GetText(first), "kept text");
    EXPECT_EQ(first.str, code.m_value.str);
    EXPECT_EQ(second.str, code.m_value.str);
    EXPECT_EQ(code.m_value.str->refCount, 3);
    RValue_Free(first);
    RValue_Free(second);
    EXPECT_EQ(code.m_value.str->refCount, 1);
}

TEST_F(CodeEntries, TheEntryTableGrowsAndChecksPositions) {
    std::vector<int32_t> positions;
    // Positions 4 and 9 get index -1, the others i % 4. An empty slot still takes a position, so
    // later entries keep their numbers: position 3 holds index 3, the step event.
    for (int i = 0; i < 10; ++i) positions.push_back(Code_AddEntry(i % 5 == 4 ? -1 : i % 4, 0));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(positions[static_cast<size_t>(i)], i);
    EXPECT_EQ(Code_EntryCount(), 10);
    EXPECT_EQ(Code_GetEntry(4), nullptr); // index -1 makes an empty slot
    ASSERT_NE(Code_GetEntry(3), nullptr);
    EXPECT_STREQ(Code_GetEntry(3)->m_name, "vtl_Object_obj_player_Step_0");
    EXPECT_EQ(Code_GetEntry(10), nullptr);
    EXPECT_EQ(Code_GetEntry(-1), nullptr);
}

TEST_F(CodeEntries, ScriptLookups) {
    // Row 1 has neither name nor code. It counts in Script_Number and keeps its index, but it does
    // not exist for look-ups and gives the same "<undefined>" name as an index out of range.
    ScriptRecord scripts[] = {{"scr_sum", 0}, {nullptr, -1}, {"scr_hello", 1}, {"scr_sum", 0}};
    ASSERT_TRUE(Script_LoadRecords(scripts, 4));
    EXPECT_EQ(Script_Number(), 4);
    EXPECT_EQ(Script_Find("scr_sum"), 3); // the higher index of a name present twice
    EXPECT_EQ(Script_Find("scr_hello"), 2);
    EXPECT_EQ(Script_Find("SCR_HELLO"), -1);
    EXPECT_EQ(Script_Find(nullptr), -1);
    EXPECT_STREQ(Script_Name(-1), "<undefined>");
    EXPECT_STREQ(Script_Name(1), "<undefined>");
    EXPECT_STREQ(Script_Name(4), "<undefined>");
    EXPECT_STREQ(Script_Name(2), "scr_hello");
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_TRUE(Script_Exists(0));
    EXPECT_EQ(Script_Data(-5), nullptr);
    EXPECT_EQ(Script_Data(1), nullptr);
    EXPECT_NE(Script_Data(0), nullptr);
}

TEST_F(CodeEntries, ACompiledScriptGetsPointersToItsArgumentsAndConsumesThem) {
    ScriptRecord scripts[] = {{"scr_sum", 0}, {"scr_hello", 1}};
    ASSERT_TRUE(Script_LoadRecords(scripts, 2));
    ASSERT_TRUE(Script_Prepare());
    RValue args[3] = {make_real(1.5), make_real(2), make_string("unused")};
    RValue_Free(args[2]);
    args[2] = make_real(4);
    RValue result = make_undefined();
    // The call points the global argument pointer at its own arguments and must restore it, or an
    // outer script would go on with the wrong ones.
    RValue* outerArguments = g_pArgumentValues;
    EXPECT_TRUE(Script_Perform(0, kSelf, kOther, 3, result, args));
    // 1.5 + 2 + 4 = 7.5; the string in the third place was freed and replaced by the real 4 before
    // the call.
    EXPECT_EQ(result.real, 7.5);
    EXPECT_EQ(s_log, std::vector<std::string>{"sum argc 3 argument_count 3"});
    // The call consumes its arguments, so the caller finds them undefined and has nothing left to
    // free.
    for (const RValue& arg : args) EXPECT_TRUE(is_undefined(arg));
    EXPECT_EQ(g_pArgumentValues, outerArguments);

    RValue text = make_undefined();
    EXPECT_TRUE(Script_Perform(1, kSelf, kOther, 0, text, nullptr));
    EXPECT_STREQ(RValue_GetText(text), "hello");
    RValue_Free(text);
    EXPECT_FALSE(Script_Perform(2, kSelf, kOther, 0, result, nullptr));
    EXPECT_FALSE(Script_Perform(-1, kSelf, kOther, 0, result, nullptr));
}

TEST_F(CodeEntries, ScriptChunkIsReadWithItsBoundsChecked) {
    // file: [0..3] padding, chunk at 4 to the end: count 3, offsets {28, 0, 36}; records at 28
    // and 36; names at 44 ("scr_a") and 50 ("scr_b").
    std::vector<uint8_t> file(56, 0);
    // Writes a 32-bit value with its lowest byte first, the order in which the chunk's words are
    // read.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(4, 3);
    put(8, 28);
    // An offset of 0 marks an empty place: script 1 does not exist, but scr_b still gets index 2.
    put(12, 0);
    put(16, 36);
    // A record is two words, the offset of its name and its code index, so scr_a has code index 1.
    put(28, 44);
    put(32, 1);
    put(36, 50);
    put(40, 0);
    std::memcpy(&file[44], "scr_a", 6);
    std::memcpy(&file[50], "scr_b", 6);
    ASSERT_TRUE(Script_Load(file.data(), file.size(), 4, 52));
    EXPECT_EQ(Script_Number(), 3);
    EXPECT_EQ(Script_Find("scr_a"), 0);
    EXPECT_EQ(Script_Find("scr_b"), 2);
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_EQ(Script_Data(0)->m_codeIndex, 1);

    std::vector<uint8_t> broken = file;
    std::string error;
    broken[16] = 200; // a record offset past the end of the file
    EXPECT_FALSE(Script_Load(broken.data(), broken.size(), 4, 52, &error));
    EXPECT_EQ(error, "record 2 at 200 lies outside the chunk");
    // A failed load leaves an empty table, not the records read before the bad one.
    EXPECT_EQ(Script_Number(), 0);
    // Records outside their chunk, though inside the file.
    ASSERT_TRUE(Script_Load(file.data(), file.size(), 4, 52));
    // Now the chunk ends at 4 + 16 = 20, before the record at 28. A good load comes first, to show
    // that a failed one also clears the scripts that were there.
    EXPECT_FALSE(Script_Load(file.data(), file.size(), 4, 16, &error));
    EXPECT_EQ(error, "record 0 at 28 lies outside the chunk");
    EXPECT_EQ(Script_Number(), 0);
    broken = file;
    // scr_b takes bytes 50 to 54, so byte 55 is its terminator and the last byte of the file.
    broken[55] = 'x'; // the last name has no terminator inside the file
    EXPECT_FALSE(Script_Load(broken.data(), broken.size(), 4, 52, &error));
    EXPECT_EQ(error, "script 2: its name offset does not name a text in the game file");
    broken = file;
    // Turns the count from 3 into 255, while 52 bytes have room for the count and 12 offsets.
    broken[4] = 0xFF; // more records than the chunk holds
    EXPECT_FALSE(Script_Load(broken.data(), broken.size(), 4, 52, &error));
    EXPECT_EQ(error, "count 255 runs past the chunk");
    // 50 + 16 = 66, past the 56 bytes of the file.
    EXPECT_FALSE(Script_Load(file.data(), file.size(), 50, 16, &error)); // chunk past the end
    EXPECT_EQ(error, "runs past the end of the game file");
}

TEST_F(CodeEntries, PrepareRunsTheGlobalStartupCodeWithTheGlobalObject) {
    CInstance* global = reinterpret_cast<CInstance*>(0x3000);
    const int32_t startup[] = {2, 3};
    // Names entries 2 and 3 as start-up code. They run in list order during Script_Prepare, and
    // the log shows " ?" twice for each because the global object is neither kSelf nor kOther.
    Script_SetPrepareContext({startup, 2, global, false});
    ScriptRecord scripts[] = {{"scr_sum", 0}};
    ASSERT_TRUE(Script_LoadRecords(scripts, 1));
    int32_t listed = Code_ListedCount();
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(s_log, (std::vector<std::string>{"create ? ?", "step ? ?"}));
    EXPECT_EQ(Code_ListedCount(), listed); // the start-up entries live only while they run
    // Preparation also binds each script to its table row; scr_sum has code index 0 and so gets
    // the first one.
    EXPECT_EQ(Script_Data(0)->GetCompiled(), &kCompiled[0]);
}

TEST_F(CodeEntries, ScriptsWithoutACodeTableFailPreparationWithTheCompilationMessage) {
    // Neither compiled functions nor bytecode are available now, so loading the records still
    // works and the failure comes only in Script_Prepare.
    Code_SetCompiledTable(nullptr, 0);
    ScriptRecord scripts[] = {{"scr_lost", 0}};
    ASSERT_TRUE(Script_LoadRecords(scripts, 1));
    ConsoleCapture console;
    g_ErrorState.headless = true;
    EXPECT_FALSE(Script_Prepare());
    g_ErrorState.headless = false;
    EXPECT_EQ(console.error.text, "ERROR!!! :: COMPILATION ERROR in Script: scr_lost\nno code table\n");
    EXPECT_TRUE(g_ErrorState.fatalLatch);
    Error_ResetState();
}

TEST_F(CodeEntries, BytecodeEntriesRunThroughTheInterpreter) {
    Code_SetCompiledTable(nullptr, 0);
    // push.d 8; conv.d.v; ret.v
    static const uint8_t kCode[] = {0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x20, 0x40, 0, 0, 0x50, 0x07, 0, 0, 0x05, 0x9C};
    // Stands in for a bytecode source with two entries. The count is 2, but only index 1 gives a
    // record; index 0 is refused, which is the case of missing below.
    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        core.bytecode = {
            [] { return int32_t{2}; },
            [](int32_t index, CodeRecordInfo* out) {
                if (index != 1) return false;
                *out = {"vtl_Script_scr", kCode, sizeof kCode, 2, 1, 0, "return 8;", nullptr, 0};
                return true;
            },
            nullptr,
            0,
            0,
        };
    });
    VM_ResetStringCache();
    CCode code(1, 0);
    EXPECT_STREQ(code.m_name, "vtl_Script_scr");
    EXPECT_STREQ(code.m_text, "return 8;");
    EXPECT_EQ(code.m_localCount, 2);
    RValue result = make_undefined();
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &code, result));
    EXPECT_EQ(RValue_Kind(result), VALUE_REAL);
    EXPECT_EQ(result.real, 8);
    CCode missing(0, 0);
    EXPECT_EQ(missing.m_pCode, nullptr);
    // An entry without code reports success and leaves the result alone, so the -1 must survive.
    RValue untouched = make_real(-1);
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &missing, untouched));
    EXPECT_EQ(untouched.real, -1);
}

namespace {

// The shutdown of the code module frees the code-entry table of room and instance creation code.
TEST_F(CodeEntries, TheShutdownFreesTheEntryTableOfCreationCode) {
    Code_AddEntry(3, 0);
    // Index -1 makes an empty slot that still counts, hence the 2 before the shutdown.
    Code_AddEntry(-1, 0);
    ASSERT_EQ(Code_EntryCount(), 2);
    Code_Shutdown();
    EXPECT_EQ(Code_EntryCount(), 0);
    EXPECT_EQ(Code_GetEntry(0), nullptr);
}

} // namespace

namespace {
// Leaves the error flag set on return, so the test can see how each way of running an event treats
// it.
void CodeEntryTest_FlagsAnError(CInstance* self, CInstance* other) {
    LogEvent("flags", self, other);
    g_ErrorState.errorOccurred = true;
}
const CompiledCodeEntry kCodeEntryTest_EventCases[] = {
    {"vtl_Script_scr_sum", nullptr, &Script_Sum},
    {"vtl_Object_obj_player_Step_0", &Event_Step, nullptr},
    {"vtl_Object_obj_player_Other_0", &CodeEntryTest_FlagsAnError, nullptr},
};
} // namespace

// The event runner calls a compiled event function straight away; whatever it runs, it must
// answer and do what Code_Execute does with its result dropped.
TEST_F(CodeEntries, RunningAnEventAgreesWithExecutingItsCode) {
    Code_SetCompiledTable(kCodeEntryTest_EventCases, 3);
    struct Case {
        const char* what;
        int32_t index;
        bool constant;
        bool execution;
    };
    const Case cases[] = {
        {"compiled event", 1, false, true},  {"event flagging an error", 2, false, true},
        {"compiled script", 0, false, true}, {"index outside the table", 1000, false, true},
        {"no index", -1, false, true},       {"constant", -1, true, true},
        {"execution off", 1, false, false},  {"execution off, error", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCode code(c.index, 0);
        if (c.constant) code.SetConstant(make_real(5));
        // The last cases leave execution off; TearDown turns it on again.
        Code_SetExecution(c.execution);

        s_log.clear();
        // Set beforehand so that a path which clears the flag differs from one that leaves it
        // alone. Each way of running starts from this same state, which makes the outcomes
        // comparable.
        g_ErrorState.errorOccurred = true;
        RValue result = make_undefined();
        const bool executed = Code_Execute(kSelf, kOther, &code, result);
        RValue_Free(result);
        // A copy, because the next run clears and refills the same log.
        const std::vector<std::string> executedLog = s_log;
        const bool executedError = g_ErrorState.errorOccurred;

        s_log.clear();
        g_ErrorState.errorOccurred = true;
        const bool ran = Code_ExecuteEvent(kSelf, kOther, &code);
        EXPECT_EQ(ran, executed);
        EXPECT_EQ(s_log, executedLog);
        EXPECT_EQ(g_ErrorState.errorOccurred, executedError);

        // A caller that keeps the code's event function runs it with the same outcome; only
        // runnable compiled events have one.
        const CompiledEvent function = Code_EventFunction(&code);
        // The execution switch plays no part here: with execution off the function is still handed
        // out, so Code_RunEventFunction has to heed the switch itself.
        const bool hasEvent = !c.constant && (c.index == 1 || c.index == 2);
        EXPECT_EQ(function != nullptr, hasEvent);
        if (function == nullptr) continue;
        s_log.clear();
        g_ErrorState.errorOccurred = true;
        EXPECT_EQ(Code_RunEventFunction(function, kSelf, kOther), executed);
        EXPECT_EQ(s_log, executedLog);
        EXPECT_EQ(g_ErrorState.errorOccurred, executedError);
    }
    EXPECT_EQ(Code_EventFunction(nullptr), nullptr);
    RValue nothing = make_undefined();
    // A null entry must get the same answer from both calls too.
    EXPECT_EQ(Code_ExecuteEvent(kSelf, kOther, nullptr), Code_Execute(kSelf, kOther, nullptr, nothing));
    Error_ResetState();
}
