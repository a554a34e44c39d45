// Built-in calls from compiled code: the argument hand-over (a call shorter than the registered
// count padded with undefined values), the starting result, the running built-in record, and
// ids checked before use.
#include "core/Code_Entry.h"
#include "core/Compiled_Code.h"
#include "core/Function_Table.h"
#include "core/Script_Table.h"
#include "core/Value_Model.h"
#include "core/Value_TestSupport.h"
#include "core/vm/VM_Call.h"
#include "core/vm/VM_CallProbe.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Log shared by the built-ins below, in the order they ran. SetUp empties it, because it outlives
// each test.
std::vector<std::string> s_vmCallCalls;

// Leaves its result alone, so a test sees the value the caller put there beforehand: undefined
// through VM_CallBuiltin, 0 through the bytecode entry. The frame line is logged only when a
// stack-trace frame exists, which tells the two entries apart.
BUILTIN_ROUTINE(Builtin_Untouched) {
    s_vmCallCalls.push_back(std::string("untouched in ") + (g_pCurrentBuiltin ? g_pCurrentBuiltin->name : "-"));
    if (g_pStackTraceHead != nullptr)
        s_vmCallCalls.push_back(std::string("frame ") + g_pStackTraceHead->name + " line " +
                                std::to_string(g_pStackTraceHead->line));
}
// string_concat: joins its arguments' texts; writes into the argument copies to show they
// are copies.
BUILTIN_ROUTINE(Builtin_Join) {
    std::string text;
    for (int i = 0; i < argc; ++i) {
        // An argument that is not a string adds "?" to the text, so a wrong hand-over shows up in
        // the joined result.
        text += is_string(args[i]) ? RValue_GetText(args[i]) : "?";
        args[i] = make_real(-1); // overwrites the copy only (no release: it holds no reference)
    }
    RValue_SetString(result, text.c_str());
}
// Calls "untouched" through the table from inside a built-in.
BUILTIN_ROUTINE(Builtin_Outer) {
    s_vmCallCalls.push_back(std::string("outer in ") + g_pCurrentBuiltin->name);
    RValue inner = make_undefined();
    // Index 0 is "untouched", by the order of registration in SetUp. The log lines around this
    // call show which record is current before and after it.
    VM_CallBuiltin(self, other, inner, 0, 0, nullptr);
    s_vmCallCalls.push_back(std::string("back in ") + g_pCurrentBuiltin->name);
    result = make_real(1);
}

// Compiled scripts get an array of pointers to values, unlike built-ins, which get the values side
// by side. The old result is freed before it is overwritten, since it may hold a string reference.
// Without arguments the result is 0.
RValue& Script_Twice(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
    RValue_Free(result);
    result = make_real(argc > 0 ? 2 * as_real(*args[0]) : 0);
    return result;
}
const CompiledCodeEntry kVMCallCompiled[] = {{"vtl_Script_scr_twice", nullptr, &Script_Twice}};

class BuiltinCalls : public ::testing::Test {
protected:
    // The table is emptied first so that indices follow the order of the Function_Add calls:
    // untouched 0, string_concat 1, outer 2. The tests use these numbers directly, and 3 is the
    // first index past the end, so adding or reordering built-ins here changes what they call.
    void SetUp() override {
        s_vmCallCalls.clear();
        Function_Free();
        ASSERT_TRUE(Function_Add("untouched", &Builtin_Untouched, 0, 0));
        ASSERT_TRUE(Function_Add("string_concat", &Builtin_Join, -1, 0));
        ASSERT_TRUE(Function_Add("outer", &Builtin_Outer, 0, 0));
    }
    // The tables and the extension hook are global, so whatever one test installs has to be taken
    // out again or the next would start with it.
    void TearDown() override {
        Function_Free();
        Script_Free();
        Code_SetCompiledTable(nullptr, 0);
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.functions.extensionCaller = nullptr; });
    }
};
} // namespace

TEST_F(BuiltinCalls, ResultStartsUndefinedAndTheRecordIsTheRunningBuiltin) {
    // Starting from a string shows that the old value is replaced before the built-in runs, as the
    // built-in writes nothing itself.
    RValue result = make_string("old");
    VM_CallBuiltin(nullptr, nullptr, result, 0, 0, nullptr);
    EXPECT_TRUE(is_undefined(result));
    // A single entry also means no "frame" line: this entry point adds no stack-trace frame,
    // unlike VM_CallBuiltinFromBytecode.
    EXPECT_EQ(s_vmCallCalls, std::vector<std::string>{"untouched in untouched"});
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
}

TEST_F(BuiltinCalls, ArgumentsAreShallowCopiesThatStayTheCallers) {
    RValue a = make_string("left");
    RValue b = make_string("right");
    RValue* args[] = {&a, &b};
    RValue result = make_undefined();
    // Index 1 is string_concat, which overwrites each argument it gets with -1. The texts still
    // read "left" and "right" afterwards, so it worked on copies of the values.
    VM_CallBuiltin(nullptr, nullptr, result, 2, 1, args);
    EXPECT_STREQ(RValue_GetText(result), "leftright");
    EXPECT_STREQ(RValue_GetText(a), "left");
    EXPECT_EQ(a.str->refCount, 1); // no references taken
    EXPECT_STREQ(RValue_GetText(b), "right");
    // The call took no references, so the caller still owns both strings and releases them, along
    // with the joined result.
    RValue_Free(a);
    RValue_Free(b);
    RValue_Free(result);
}

TEST_F(BuiltinCalls, LongArgumentListsWork) {
    std::vector<RValue> values;
    for (int i = 0; i < 40; ++i) values.push_back(make_string("x"));
    std::vector<RValue*> pointers;
    // Pointers are taken in a second loop, once the vector has its final size; growing it could
    // move the values and leave earlier pointers dangling.
    for (RValue& v : values) pointers.push_back(&v);
    RValue result = make_undefined();
    VM_CallBuiltin(nullptr, nullptr, result, 40, 1, pointers.data());
    EXPECT_EQ(std::string(RValue_GetText(result)), std::string(40, 'x'));
    for (RValue& v : values) RValue_Free(v);
    RValue_Free(result);
}

TEST_F(BuiltinCalls, NestedCallsPutTheOuterRecordBack) {
    RValue result = make_undefined();
    VM_CallBuiltin(nullptr, nullptr, result, 0, 2, nullptr);
    // After the inner call the record must be "outer" again, not null: a call puts back the record
    // it found, and only the outermost one ends with none.
    EXPECT_EQ(s_vmCallCalls, (std::vector<std::string>{"outer in outer", "untouched in untouched", "back in outer"}));
}

TEST_F(BuiltinCalls, IdsOutsideTheTableAreReportedNotFollowed) {
    ErrorCapture errors;
    // Three built-ins are registered, so 3 is the first index past the end; -1 and 99999 cover a
    // negative index and a far one. The result must turn from 5 into undefined, so a failed call
    // does not leave the old value looking like an answer.
    for (int32_t index : {3, -1, 99999}) {
        errors.Clear();
        RValue result = make_real(5);
        VM_CallBuiltin(nullptr, nullptr, result, 0, index, nullptr);
        EXPECT_TRUE(is_undefined(result)) << index;
        EXPECT_EQ(errors.Only(), "call of an unknown built-in function (index " + std::to_string(index) + ")");
    }
    // No scripts are loaded and no extension caller is set in this test, so ids from those ranges
    // have nothing to reach. The message gives the full id here, not a table index as above.
    for (int32_t id : {100000, 499999, 500000, -4}) {
        errors.Clear();
        RValue result = make_real(5);
        VM_CallFunctionId(nullptr, nullptr, result, 0, id, nullptr);
        EXPECT_TRUE(is_undefined(result)) << id;
        EXPECT_EQ(errors.Only(), "call of an unknown function (id " + std::to_string(id) + ")");
    }
    EXPECT_TRUE(s_vmCallCalls.empty());
}

TEST_F(BuiltinCalls, FunctionIdsReachScriptsAndExtensions) {
    // The compiled table is in place before the records are loaded and prepared, and its entry
    // name ends in the script's name, scr_twice. Script 0 is then called as the script base id
    // plus 0.
    Code_SetCompiledTable(kVMCallCompiled, 1);
    ScriptRecord scripts[] = {{"scr_twice", 0}};
    ASSERT_TRUE(Script_LoadRecords(scripts, 1));
    ASSERT_TRUE(Script_Prepare());
    RValue argument = make_real(21);
    RValue* args[] = {&argument};
    RValue result = make_undefined();
    VM_CallFunctionId(nullptr, nullptr, result, 1, FUNCTION_ID_SCRIPT_BASE, args);
    EXPECT_EQ(result.real, 42);
    EXPECT_EQ(argument.real, 21); // the script consumed a copy

    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        // The hook gets the index counted from the extension base, not the id. With base + 3 and
        // one argument it gives 3 * 10 + 1 = 31, so both the index and the count are checked by
        // one number.
        core.functions.extensionCaller = [](int32_t index, RValue& out, int argc, RValue*) {
            out = make_real(index * 10 + argc);
        };
    });
    VM_CallFunctionId(nullptr, nullptr, result, 1, FUNCTION_ID_EXTENSION_BASE + 3, args);
    EXPECT_EQ(result.real, 31);
    // Id 0 is a plain table index, which shows that low ids reach the built-ins through the same
    // function.
    VM_CallFunctionId(nullptr, nullptr, result, 0, 0, nullptr);
    EXPECT_EQ(s_vmCallCalls, std::vector<std::string>{"untouched in untouched"});
}

TEST_F(BuiltinCalls, FromBytecodeTheResultStartsAsZeroAndTheCallIsAFrame) {
    RValue result = make_string("old");
    EXPECT_TRUE(VM_CallBuiltinFromBytecode(nullptr, nullptr, result, 0, 0, nullptr));
    // The starting value is the number 0 here, where VM_CallBuiltin starts with undefined;
    // bytecode that uses the result of a built-in that sets none depends on this.
    EXPECT_TRUE(is_number(result));
    EXPECT_EQ(result.real, 0);
    // The call is a frame of its own while it runs, named after the built-in and with line -1.
    // Both globals must be null again afterwards.
    EXPECT_EQ(s_vmCallCalls, (std::vector<std::string>{"untouched in untouched", "frame untouched line -1"}));
    EXPECT_EQ(g_pStackTraceHead, nullptr);
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);

    ErrorCapture errors;
    result = make_real(3);
    // Failure is reported by the return value as well as by the message, and the result is still
    // reset from 3 to 0.
    EXPECT_FALSE(VM_CallBuiltinFromBytecode(nullptr, nullptr, result, 0, 3, nullptr));
    EXPECT_EQ(result.real, 0);
    EXPECT_EQ(errors.Only(), "call of an unknown built-in function (index 3)");
}

// ---- argument counts -------------------------------------------------------------------

namespace {
// probe3 (registered with 3) and probe40 (wider than the arguments a call keeps on the native
// stack), at table indices 0 and 1.
class CompiledCallCounts : public ::testing::Test {
protected:
    // Registration order fixes the indices used in the case table below: probe3 is 0 and probe40
    // is 1.
    void SetUp() override {
        Function_Free();
        call_probe::Seen().clear();
        ASSERT_TRUE(Function_Add("probe3", &call_probe::Probe<3>, 3, 0));
        ASSERT_TRUE(Function_Add("probe40", &call_probe::Probe<40>, 40, 0));
    }
    void TearDown() override { Function_Free(); }

    // Values 1 .. count, and pointers to them.
    struct Numbers {
        // Two loops, because push_back may move the values; pointers taken while the vector grows
        // could dangle. The values are plain numbers, so nothing has to be released.
        explicit Numbers(int count) {
            for (int i = 1; i <= count; ++i) values.push_back(make_real(i));
            for (RValue& v : values) pointers.push_back(&v);
        }
        std::vector<RValue> values;
        std::vector<RValue*> pointers;
    };
};
} // namespace

TEST_F(CompiledCallCounts, ByIndexAShortCallReadsUndefinedPastItsArguments) {
    const struct {
        int32_t index;
        int registered;
        int given;
    } cases[] = {{0, 3, 3}, {0, 3, 1}, {0, 3, 0}, {0, 3, 6}, {1, 40, 2}, {1, 40, 40}, {1, 40, 41}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.registered) + " registered, " + std::to_string(c.given) + " given");
        // A full call first, so that what a short call does not give is not undefined by chance.
        Numbers full(c.registered);
        RValue result = make_undefined();
        VM_CallBuiltin(nullptr, nullptr, result, c.registered, c.index, full.pointers.data());
        Numbers given(c.given);
        VM_CallBuiltin(nullptr, nullptr, result, c.given, c.index, given.pointers.data());
        EXPECT_EQ(call_probe::Seen(), call_probe::Expected(c.given, c.registered));
        // The probe returns the count it received, so this checks that the call's own count was
        // passed on, not the registered one.
        EXPECT_EQ(result.real, c.given);
    }
}

TEST_F(CompiledCallCounts, AFastEntryCalledShortReadsUndefinedPastItsArguments) {
    const FastEntry probe = Compiled_FastEntry("probe3");
    // Checked before the calls, so that a failed lookup by name ends the test here instead of
    // calling through a null routine.
    ASSERT_NE(probe.routine, nullptr);
    Local one(1.0), two(2.0), three(3.0), four(4.0), result;
    CallFast(probe, nullptr, nullptr, result);
    EXPECT_EQ(call_probe::Seen(), "argc=0 [undefined,undefined,undefined]");
    CallFast(probe, nullptr, nullptr, result, one);
    EXPECT_EQ(call_probe::Seen(), "argc=1 [1,undefined,undefined]");
    // The fourth argument goes beyond the registered three and must arrive too, with a count of 4.
    CallFast(probe, nullptr, nullptr, result, one, two, three, four);
    EXPECT_EQ(call_probe::Seen(), "argc=4 [1,2,3,4]");
    EXPECT_EQ(result.real(), 4);
    const FastEntry wide = Compiled_FastEntry("probe40");
    CallFast(wide, nullptr, nullptr, result, one, two);
    // Two numbers followed by 38 undefined positions, for a built-in too wide for the native stack
    // space.
    EXPECT_EQ(call_probe::Seen(), call_probe::Expected(2, 40));
}

TEST_F(CompiledCallCounts, FromBytecodeAShortCallIsPaddedAndTheCallersValuesStayPut) {
    // The bytecode entry takes values side by side, as they lie on the value stack. The call's
    // count is 1, so the 9 belongs to the caller: the built-in must read undefined in that
    // position, and the padding must not be written over the 9.
    RValue values[] = {make_string("kept"), make_real(9)};
    RValue result = make_undefined();
    ASSERT_TRUE(VM_CallBuiltinFromBytecode(nullptr, nullptr, result, 1, 0, values));
    EXPECT_EQ(call_probe::Seen(), "argc=1 [kept,undefined,undefined]");
    EXPECT_STREQ(RValue_GetText(values[0]), "kept");
    // A count of 1 shows that the call neither kept a reference to the string nor released the
    // caller's.
    EXPECT_EQ(values[0].str->refCount, 1);
    EXPECT_EQ(values[1].real, 9); // the value past the call's own was not the built-in's
    RValue_Free(values[0]);
}
