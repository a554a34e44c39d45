// The built-in function table: registration, growth, look-up by name and id, replacement
// and the family registration with its duplicate check.
#include "core/Code_Entry.h"
#include "core/Function_Table.h"
#include "core/Script_Table.h"
#include "support/Console_Capture.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
// Registers built-ins and looks them up again by name and by id, including refused, repeated and
// shadowed names. Two routines with different results serve as distinguishable addresses, so a
// test can tell which one a record holds. The function table, script table, compiled code table
// and extension hook are all global and take part in a look-up by name, so the fixture empties
// them before and after a test.
BUILTIN_ROUTINE(RoutineA) {
    result = make_real(1);
}
BUILTIN_ROUTINE(RoutineB) {
    result = make_real(2);
}

class FunctionTable : public ::testing::Test {
protected:
    void SetUp() override {
        Function_Free();
        Script_Free();
        // No compiled code is the starting point; a look-up of script_execute depends on it.
        Code_SetCompiledTable(nullptr, 0);
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.functions.extensionFinder = nullptr; });
    }
    void TearDown() override {
        Function_Free();
        Script_Free();
        Code_SetCompiledTable(nullptr, 0);
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.functions.extensionFinder = nullptr; });
    }
    // Catches the error console, where refused names are reported.
    ConsoleCapture consoles_;
};

int32_t IdOf(const char* name) {
    // A start value that is neither -1 nor an id used here, so a look-up that wrote nothing would
    // show up.
    int32_t id = 12345;
    Function_Find(name, &id);
    return id;
}
} // namespace

TEST_F(FunctionTable, RecordsKeepRegistrationOrderAndFields) {
    ASSERT_TRUE(Function_Add("is_real", &RoutineA, 1, 0));
    ASSERT_TRUE(Function_Add("ds_grid_get", &RoutineB, 3, 7));
    ASSERT_TRUE(Function_Add("string", &RoutineA, FUNCTION_ANY_ARGS, 1));
    EXPECT_EQ(Function_Count(), 3);
    // Room is made for 500 records at once, not one by one.
    EXPECT_EQ(Function_Capacity(), 500);
    EXPECT_EQ(IdOf("is_real"), 0);
    EXPECT_EQ(IdOf("ds_grid_get"), 1);
    EXPECT_EQ(IdOf("string"), 2);

    const RFunction* record = nullptr;
    TRoutine routine = nullptr;
    int argCount = 0;
    uint8_t flag = 0;
    // Asserted, because the record pointer is followed next and stays null on failure.
    ASSERT_TRUE(Function_GetInfo(1, &record, &routine, &argCount, &flag));
    EXPECT_STREQ(record->name, "ds_grid_get");
    EXPECT_EQ(routine, &RoutineB);
    EXPECT_EQ(argCount, 3);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(record->reserved, -1);
}

TEST_F(FunctionTable, GetInfoOutOfRangeLeavesTheOutputs) {
    ASSERT_TRUE(Function_Add("a", &RoutineA, 0, 0));
    // With one record only index 0 is valid, so 1 is the first index past the end.
    for (int32_t index : {-1, 1, 100000, INT32_MIN}) {
        // Recognisable start values show that a failed call writes to none of its outputs; the
        // pointer is only compared, never followed.
        const RFunction* record = reinterpret_cast<const RFunction*>(0x10);
        TRoutine routine = &RoutineB;
        int argCount = 42;
        uint8_t flag = 9;
        EXPECT_FALSE(Function_GetInfo(index, &record, &routine, &argCount, &flag)) << index;
        EXPECT_EQ(record, reinterpret_cast<const RFunction*>(0x10));
        EXPECT_EQ(routine, &RoutineB);
        EXPECT_EQ(argCount, 42);
        EXPECT_EQ(flag, 9);
        EXPECT_EQ(Function_Record(index), nullptr);
    }
}

TEST_F(FunctionTable, The501stRegistrationGrowsTheTableKeepingEarlierRecords) {
    char name[32];
    for (int i = 0; i < 500; ++i) {
        std::snprintf(name, sizeof name, "f%d", i);
        // Fields vary with the index so that a mixed-up record is noticed. The flag wraps at 256:
        // record 300 has 300 % 5 = 0 arguments and flag 44.
        ASSERT_TRUE(Function_Add(name, (i & 1) ? &RoutineB : &RoutineA, i % 5, static_cast<uint8_t>(i)));
    }
    EXPECT_EQ(Function_Capacity(), 500);
    // The table is full at 500, so this one doubles it to 1000.
    ASSERT_TRUE(Function_Add("f500", &RoutineA, 0, 0));
    EXPECT_EQ(Function_Capacity(), 1000);
    EXPECT_EQ(Function_Count(), 501);
    for (int i = 0; i <= 500; ++i) {
        std::snprintf(name, sizeof name, "f%d", i);
        ASSERT_EQ(IdOf(name), i);
        const RFunction* record = Function_Record(i);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->name, name);
        // Record 500 was added with flag 0 rather than by the loop's pattern, which would give
        // 244.
        if (i < 500) {
            EXPECT_EQ(record->function, (i & 1) ? &RoutineB : &RoutineA);
            EXPECT_EQ(record->argCount, i % 5);
            EXPECT_EQ(record->flag, static_cast<uint8_t>(i));
        }
    }
}

TEST_F(FunctionTable, EmptyAndNullNamesAreNotFound) {
    ASSERT_TRUE(Function_Add("a", &RoutineA, 0, 0));
    // Set to 7 before each look-up, so that the -1 must have been written by that call.
    int32_t id = 7;
    EXPECT_FALSE(Function_Find("", &id));
    EXPECT_EQ(id, -1);
    id = 7;
    EXPECT_FALSE(Function_Find(nullptr, &id));
    EXPECT_EQ(id, -1);
    id = 7;
    EXPECT_FALSE(Function_Find("A", &id)); // exact, case-sensitive
    EXPECT_EQ(id, -1);
}

TEST_F(FunctionTable, NamesThatDoNotFitTheRecordAreRefusedWithAMessage) {
    // 63 characters plus the terminator are the most a record takes; 64 are refused outright, not
    // shortened.
    std::string longest(63, 'n');
    std::string tooLong(64, 'm');
    EXPECT_TRUE(Function_Add(longest.c_str(), &RoutineA, 0, 0));
    EXPECT_FALSE(Function_Add(tooLong.c_str(), &RoutineA, 0, 0));
    EXPECT_FALSE(Function_Add("", &RoutineA, 0, 0));
    EXPECT_FALSE(Function_Add(nullptr, &RoutineA, 0, 0));
    EXPECT_EQ(Function_Count(), 1);
    EXPECT_EQ(IdOf(longest.c_str()), 0);
    EXPECT_EQ(IdOf(tooLong.c_str()), -1);
    EXPECT_NE(consoles_.error.text.find("Built-in name refused"), std::string::npos);
    // The message carries the refused name in full.
    EXPECT_NE(consoles_.error.text.find(tooLong), std::string::npos);
}

TEST_F(FunctionTable, DuplicatesAreFoundFirstAndReplacedFirst) {
    ASSERT_TRUE(Function_Add("vertex_submit", &RoutineA, 3, 0));
    // Adding does not reject a repeated name; both records stay, and the look-up gives the lower
    // id.
    ASSERT_TRUE(Function_Add("vertex_submit", &RoutineA, 3, 0));
    EXPECT_EQ(IdOf("vertex_submit"), 0);
    EXPECT_TRUE(Function_Replace("vertex_submit", &RoutineB));
    EXPECT_EQ(Function_Record(0)->function, &RoutineB);
    // Replacing stops at the first match, so the second record keeps its routine.
    EXPECT_EQ(Function_Record(1)->function, &RoutineA);
    EXPECT_FALSE(Function_Replace("vertex_freeze", &RoutineB));
    EXPECT_FALSE(Function_Replace(nullptr, &RoutineB));
}

TEST_F(FunctionTable, ScriptsShadowExtensionsWhichShadowBuiltins) {
    ASSERT_TRUE(Function_Add("abs", &RoutineA, 1, 0));
    ASSERT_TRUE(Function_Add("ext_call", &RoutineA, 1, 0));
    ASSERT_TRUE(Function_Add("both", &RoutineA, 1, 0));
    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        core.functions.extensionFinder = [](const char* name) -> int32_t {
            if (std::string(name) == "ext_call") return 4;
            if (std::string(name) == "both") return 5;
            return -1;
        };
    });
    // The id comes from the position in this array, not from the number in the record: "abs"
    // stands at position 2 and gets base + 2, although its number is 1. The null entry still takes
    // up a position. "both" is known as script, extension and built-in, and the script wins.
    ScriptRecord scripts[] = {{"scr_first", 0}, {nullptr, -1}, {"abs", 1}, {"both", 2}};
    ASSERT_TRUE(Script_LoadRecords(scripts, 4));
    EXPECT_EQ(IdOf("abs"), FUNCTION_ID_SCRIPT_BASE + 2);
    EXPECT_EQ(IdOf("both"), FUNCTION_ID_SCRIPT_BASE + 3);
    EXPECT_EQ(IdOf("ext_call"), FUNCTION_ID_EXTENSION_BASE + 4);
    EXPECT_EQ(IdOf("scr_first"), FUNCTION_ID_SCRIPT_BASE + 0);
}

TEST_F(FunctionTable, ScriptExecuteIsTheInterpretersOwnOnlyWithoutCompiledCode) {
    ASSERT_TRUE(Function_Add("show_debug_message", &RoutineA, 1, 0));
    ASSERT_TRUE(Function_Add("script_execute", &RoutineA, -1, 0));
    // Without compiled code the name gives a reserved id instead of its place in the table, which
    // is 1 and appears once a compiled table is set.
    EXPECT_EQ(IdOf("script_execute"), FUNCTION_ID_SCRIPT_EXECUTE);
    CompiledCodeEntry entries[] = {{"vtl_Script_scr", nullptr, nullptr}};
    Code_SetCompiledTable(entries, 1);
    EXPECT_EQ(IdOf("script_execute"), 1);
}

TEST_F(FunctionTable, NamesCompareExactly) {
    ASSERT_TRUE(Function_Add("string_length", &RoutineA, 1, 0));
    EXPECT_TRUE(Function_IsRegistered("string_length"));
    EXPECT_FALSE(Function_IsRegistered("String_Length"));
    // A mere beginning of a registered name does not match.
    EXPECT_FALSE(Function_IsRegistered("string_lengt"));
}
