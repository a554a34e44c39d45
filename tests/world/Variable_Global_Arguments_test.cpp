// The argument variables of the running script call, bounded by the call's argument count,
// and the constant values.
#include "core/Script_Table.h"
#include "world/Event_Dispatch.h"
#include "world/Variable_Global_TestSupport.h"

namespace {

// Fixture that plays the part of a running script call. It points the call globals at its own
// array of three values but announces only two arguments, so element 2 lies just past the call. A
// test that reads or writes one argument too far then shows up as the value 99 being read or lost.
// The tests go through the base fixture's Get and Set by variable name.
class GlobalArguments : public GlobalVariableTest {
protected:
    RValue args[3] = {};

    void SetUp() override {
        GlobalVariableTest::SetUp();
        args[0] = make_real(10);
        RValue_InitString(args[1], "two");
        args[2] = make_real(99); // past the call's count: must never be touched
        g_pArgumentValues = args;
        g_ArgumentCount = 2;
    }
    // The globals are cleared before the values are freed and before the array goes away with the
    // fixture, so they never point at dead arguments.
    void TearDown() override {
        g_pArgumentValues = nullptr;
        g_ArgumentCount = 0;
        // Frees what each element holds at the end of the test, which may differ from what SetUp
        // stored: some tests replace the string by a number or put an array in argument 0.
        for (RValue& value : args) RValue_Free(value);
        GlobalVariableTest::TearDown();
    }
};

TEST_F(GlobalArguments, ArgumentIndexReadsWithinTheCallAndReportsOutsideIt) {
    EXPECT_EQ(GetNumber("argument", 0), 10.0);
    RValue second = Get("argument", 1);
    ASSERT_EQ(RValue_Kind(second), VALUE_STRING);
    EXPECT_EQ(second.str, args[1].str); // a copy shares the text
    // One reference belongs to args[1] and one to the copy, which the free below gives back.
    EXPECT_EQ(args[1].str->refCount, 2);
    RValue_Free(second);
    EXPECT_TRUE(log.errors.empty());

    // Index 2 equals the count and is the first one outside, -1 lies below the range, and
    // ARRAY_INDEX_NONE stands for a read without an index. The read itself still succeeds, since
    // Get expects true; the failure shows as undefined plus one message.
    for (int32_t index : {2, -1, ARRAY_INDEX_NONE}) {
        SCOPED_TRACE(index);
        log.errors.clear();
        RValue out = Get("argument", index);
        EXPECT_EQ(RValue_Kind(out), VALUE_UNDEFINED);
        EXPECT_EQ(log.errors,
                  std::vector<std::string>{"illegal access of argument, argument is not provided to script"});
    }
}

// The numbered names are quieter than the indexed form: with a count of 2, argument2 gives
// undefined and records no error, while reading argument at index 2 records one.
TEST_F(GlobalArguments, ArgumentNReadsUndefinedPastTheCall) {
    EXPECT_EQ(GetNumber("argument0"), 10.0);
    RValue out = Get("argument2");
    EXPECT_EQ(RValue_Kind(out), VALUE_UNDEFINED);
    out = Get("argument15");
    EXPECT_EQ(RValue_Kind(out), VALUE_UNDEFINED);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(GetNumber("argument_count"), 2.0);
}

// argument_relative reads the relative flag of the action the dispatcher is performing.
TEST_F(GlobalArguments, ArgumentRelativeReadsTheDispatchersFlag) {
    // False comes last, so the flag is not left set for a later test.
    for (bool relative : {true, false}) {
        SCOPED_TRACE(relative);
        Event_SetActionRelative(relative);
        EXPECT_EQ(GetNumber("argument_relative"), relative ? 1.0 : 0.0);
    }
}

// For writes, an index outside 0 to 15 is turned into 0 before the count is checked, so 20 and -3
// both land in argument 0. Reads differ: index -1 is reported there.
TEST_F(GlobalArguments, ArgumentWriteOutsideSixteenWritesArgumentZero) {
    EXPECT_TRUE(Set("argument", 5.0, 20));
    EXPECT_EQ(args[0].real, 5.0);
    EXPECT_TRUE(Set("argument", 6.0, -3));
    EXPECT_EQ(args[0].real, 6.0);
    EXPECT_TRUE(Set("argument", 7.0, 1));
    ASSERT_EQ(RValue_Kind(args[1]), VALUE_REAL);
    EXPECT_EQ(args[1].real, 7.0);
}

// These indices are valid argument numbers but not below the count of 2, so they are refused with
// one error each and are not redirected to argument 0. In the last case the name picks argument
// 15, and the index 0 does not rescue it.
TEST_F(GlobalArguments, WritesPastTheCallsArgumentsAreRefused) {
    struct Case {
        const char* name;
        int32_t index;
    } cases[] = {{"argument", 2}, {"argument", 15}, {"argument2", ARRAY_INDEX_NONE}, {"argument15", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        log.errors.clear();
        EXPECT_FALSE(Set(c.name, 1.0, c.index));
        EXPECT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(args[2].real, 99.0);
        EXPECT_EQ(args[0].real, 10.0);
    }
}

TEST_F(GlobalArguments, ArgumentNWithAnIndexWorksOnTheArgumentsElements) {
    RValue_Free(args[0]);
    args[0] = make_array();
    // The index selects an element of the array held by argument 0, not an argument, so 2 is
    // accepted although the call has two arguments. The empty array grows to take it.
    EXPECT_TRUE(Set("argument0", 4.0, 2));
    EXPECT_EQ(GetNumber("argument0", 2), 4.0);
    EXPECT_EQ(GetNumber("argument0", 0), 0.0); // new elements read as 0
    EXPECT_TRUE(Set("argument1", 8.0));
    ASSERT_EQ(RValue_Kind(args[1]), VALUE_REAL);
    EXPECT_EQ(args[1].real, 8.0);
}

TEST_F(GlobalArguments, NoRunningCallHasNoArguments) {
    g_pArgumentValues = nullptr;
    g_ArgumentCount = 0;
    EXPECT_EQ(GetNumber("argument_count"), 0.0);
    RValue out = Get("argument0");
    EXPECT_EQ(RValue_Kind(out), VALUE_UNDEFINED);
    EXPECT_FALSE(Set("argument0", 1.0));
    EXPECT_FALSE(Set("argument", 1.0, 0));
}

TEST_F(GlobalArguments, ConstantValues) {
    RValue out = Get("pointer_invalid");
    EXPECT_EQ(RValue_Kind(out), VALUE_PTR);
    EXPECT_EQ(reinterpret_cast<intptr_t>(out.ptr), -1);
    out = Get("pointer_null");
    EXPECT_EQ(RValue_Kind(out), VALUE_PTR);
    EXPECT_EQ(out.ptr, nullptr);
    out = Get("undefined");
    EXPECT_EQ(RValue_Kind(out), VALUE_UNDEFINED);
    EXPECT_EQ(GetNumber("secure_mode"), 0.0);
    EXPECT_EQ(GetText("game_guid"), "");
}

TEST_F(GlobalArguments, AGetterReleasesWhatTheResultHeld) {
    RValue out;
    RValue_InitString(out, "held");
    RefString* held = out.str;
    // With the extra reference the count is 2. The getter drops the one held by the result,
    // leaving 1, and the block is still alive to be checked until the release below.
    ++held->refCount; // keep the block to see the release
    EXPECT_TRUE(Variable_GetValue_Direct(nullptr, Id("argument_count"), ARRAY_INDEX_NONE, out));
    EXPECT_EQ(held->refCount, 1);
    RefString_Release(held);
    EXPECT_EQ(RValue_Kind(out), VALUE_REAL);
}

TEST_F(GlobalArguments, DebugModeAndIdentityComeFromTheHeader) {
    GameHeader header;
    header.debug = 0;
    header.game_id = 1234;
    header.game_name = "Project";
    header.display_name = "Shown Name";
    Variable_Global_SetGameIdentity(header);
    // debug_mode is the inverse of the header's field: 0 reads as 1, and 1 reads as 0 further
    // down.
    EXPECT_EQ(GetNumber("debug_mode"), 1.0);
    EXPECT_EQ(GetNumber("game_id"), 1234.0);
    EXPECT_EQ(GetText("game_project_name"), "Project");
    EXPECT_EQ(GetText("game_display_name"), "Shown Name");
    header.debug = 1;
    Variable_Global_SetGameIdentity(header);
    EXPECT_EQ(GetNumber("debug_mode"), 0.0);
}

} // namespace
