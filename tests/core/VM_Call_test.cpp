// Built-in calls from compiled code: the argument hand-over, the starting result, the
// running built-in record, and ids checked before use.
#include "core/Code_Entry.h"
#include "core/Function_Table.h"
#include "core/Script_Table.h"
#include "core/VM_Call.h"
#include "core/Value_Model.h"
#include "core/Value_TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Log filled by the built-ins below and compared by the tests. Their fixed signature has no room
// for a context pointer, so the log is a global, and SetUp empties it because it outlives each
// fixture object.
std::vector<std::string> s_vmCallCalls;

// Leaves its result unwritten, so what the caller finds afterwards is the starting value set up by
// the call: undefined through VM_CallBuiltin, zero through VM_CallBuiltinFromBytecode.
void Builtin_Untouched(RValue&, CInstance*, CInstance*, int, RValue*) {
    s_vmCallCalls.push_back(std::string("untouched in ") + (g_pCurrentBuiltin ? g_pCurrentBuiltin->name : "-"));
    // A frame is logged only if one exists, so a direct VM_CallBuiltin adds one entry and the
    // bytecode route adds two.
    if (g_pStackTraceHead != nullptr)
        s_vmCallCalls.push_back(std::string("frame ") + g_pStackTraceHead->name + " line " +
                          std::to_string(g_pStackTraceHead->line));
}
// string_concat: joins its arguments' texts; writes into the argument copies to show they
// are copies.
void Builtin_Join(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    std::string text;
    for (int i = 0; i < argc; ++i) {
        text += is_string(args[i]) ? RValue_GetText(args[i]) : "?";
        args[i] = make_real(-1); // overwrites the copy only (no release: it holds no reference)
    }
    RValue_SetString(result, text.c_str());
}
// Calls "untouched" through the table from inside a built-in.
void Builtin_Outer(RValue& result, CInstance* self, CInstance* other, int, RValue*) {
    s_vmCallCalls.push_back(std::string("outer in ") + g_pCurrentBuiltin->name);
    RValue inner = make_undefined();
    // Index 0 is "untouched", the first one SetUp registers. The nested call replaces
    // g_pCurrentBuiltin while it runs, and the entry logged after it shows whether the outer
    // record came back.
    VM_CallBuiltin(self, other, inner, 0, 0, nullptr);
    s_vmCallCalls.push_back(std::string("back in ") + g_pCurrentBuiltin->name);
    result = make_real(1);
}

RValue& Script_Twice(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
    // The incoming result may hold a reference, and plain assignment releases nothing, so it is
    // freed before it is overwritten.
    RValue_Free(result);
    result = make_real(argc > 0 ? 2 * as_real(*args[0]) : 0);
    return result;
}
const CompiledCodeEntry kVMCallCompiled[] = {{"vtl_Script_scr_twice", nullptr, &Script_Twice}};

// The tests call built-ins by literal index, and the index is the registration order: 0 untouched,
// 1 string_concat, 2 outer. Reordering the entries breaks those calls, and adding one makes index
// 3 valid, which two tests use as the first unknown index.
class BuiltinCalls : public ::testing::Test {
protected:
    void SetUp() override {
        s_vmCallCalls.clear();
        Function_Free();
        ASSERT_TRUE(Function_Add("untouched", &Builtin_Untouched, 0, 0));
        ASSERT_TRUE(Function_Add("string_concat", &Builtin_Join, -1, 0));
        ASSERT_TRUE(Function_Add("outer", &Builtin_Outer, 0, 0));
    }
    void TearDown() override {
        // The function, script and compiled tables and the extension caller are global, so they
        // are reset here to keep one test's setup from reaching the next.
        Function_Free();
        Script_Free();
        Code_SetCompiledTable(nullptr, 0);
        VM_SetExtensionCaller(nullptr);
    }
};
} // namespace

TEST_F(BuiltinCalls, ResultStartsUndefinedAndTheRecordIsTheRunningBuiltin) {
    RValue result = make_string("old");
    VM_CallBuiltin(nullptr, nullptr, result, 0, 0, nullptr);
    EXPECT_TRUE(is_undefined(result));
    EXPECT_EQ(s_vmCallCalls, std::vector<std::string>{"untouched in untouched"});
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
}

TEST_F(BuiltinCalls, ArgumentsAreShallowCopiesThatStayTheCallers) {
    RValue a = make_string("left");
    RValue b = make_string("right");
    RValue* args[] = {&a, &b};
    RValue result = make_undefined();
    VM_CallBuiltin(nullptr, nullptr, result, 2, 1, args);
    EXPECT_STREQ(RValue_GetText(result), "leftright");
    EXPECT_STREQ(RValue_GetText(a), "left");
    // Builtin_Join has overwritten its copy of this argument without releasing it. Had the call
    // taken a reference for the copy, the count would now be stuck at 2.
    EXPECT_EQ(a.str->refCount, 1); // no references taken
    EXPECT_STREQ(RValue_GetText(b), "right");
    RValue_Free(a);
    RValue_Free(b);
    RValue_Free(result);
}

TEST_F(BuiltinCalls, LongArgumentListsWork) {
    std::vector<RValue> values;
    for (int i = 0; i < 40; ++i) values.push_back(make_string("x"));
    // Pointers are collected only once the vector is complete, because push_back can move the
    // elements and leave earlier addresses dangling.
    std::vector<RValue*> pointers;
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
    EXPECT_EQ(s_vmCallCalls, (std::vector<std::string>{"outer in outer", "untouched in untouched", "back in outer"}));
}

TEST_F(BuiltinCalls, IdsOutsideTheTableAreReportedNotFollowed) {
    ErrorCapture errors;
    for (int32_t index : {3, -1, 99999}) {
        errors.Clear();
        RValue result = make_real(5);
        VM_CallBuiltin(nullptr, nullptr, result, 0, index, nullptr);
        EXPECT_TRUE(is_undefined(result)) << index;
        EXPECT_EQ(errors.Only(), "call of an unknown built-in function (index " + std::to_string(index) + ")");
    }
    // No script is loaded and no extension caller is set here, so these ids lead nowhere. This
    // route words its error with "id", while VM_CallBuiltin says "built-in function (index N)", so
    // the text tells which check caught the call.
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

    VM_SetExtensionCaller([](int32_t index, RValue& out, int argc, RValue*) { out = make_real(index * 10 + argc); });
    // The extension caller gets the id with the base taken off: index 3 and one argument give 3 *
    // 10 + 1 = 31.
    VM_CallFunctionId(nullptr, nullptr, result, 1, FUNCTION_ID_EXTENSION_BASE + 3, args);
    EXPECT_EQ(result.real, 31);
    VM_CallFunctionId(nullptr, nullptr, result, 0, 0, nullptr);
    EXPECT_EQ(s_vmCallCalls, std::vector<std::string>{"untouched in untouched"});
}

TEST_F(BuiltinCalls, FromBytecodeTheResultStartsAsZeroAndTheCallIsAFrame) {
    RValue result = make_string("old");
    EXPECT_TRUE(VM_CallBuiltinFromBytecode(nullptr, nullptr, result, 0, 0, nullptr));
    EXPECT_TRUE(is_number(result));
    EXPECT_EQ(result.real, 0);
    EXPECT_EQ(s_vmCallCalls, (std::vector<std::string>{"untouched in untouched", "frame untouched line -1"}));
    EXPECT_EQ(g_pStackTraceHead, nullptr);
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);

    ErrorCapture errors;
    // Starting from 3 shows that the failed call itself stores the zero. VM_CallBuiltin leaves
    // undefined in the same situation.
    result = make_real(3);
    EXPECT_FALSE(VM_CallBuiltinFromBytecode(nullptr, nullptr, result, 0, 3, nullptr));
    EXPECT_EQ(result.real, 0);
    EXPECT_EQ(errors.Only(), "call of an unknown built-in function (index 3)");
}
