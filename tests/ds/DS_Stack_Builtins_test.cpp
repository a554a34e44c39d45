// The ds_stack_ built-ins through the function table, where a stack differs from the other kinds
// (DS_Slot_Builtins_test.cpp): values pop in reverse, a push with the id alone, the written text.
#include "DS_Slot_Builtins_Fixture.h"

namespace {

using DsStackBuiltins = DsSlotBuiltinsTest;

TEST_F(DsStackBuiltins, PushedValuesPopInReverseThenUndefined) {
    const double id = Number("ds_stack_create", {});
    // The first id handed out is 0, so 0 names a real stack and cannot serve as a failure value.
    EXPECT_EQ(id, 0);
    Call("ds_stack_push", {DsNumber(id), DsNumber(1), DsNumber(2), DsNumber(3)});
    EXPECT_EQ(Number("ds_stack_size", {DsNumber(id)}), 3);
    EXPECT_EQ(Number("ds_stack_top", {DsNumber(id)}), 3);
    EXPECT_EQ(Number("ds_stack_pop", {DsNumber(id)}), 3);
    EXPECT_EQ(Number("ds_stack_pop", {DsNumber(id)}), 2);
    EXPECT_EQ(Number("ds_stack_empty", {DsNumber(id)}), 0);
    EXPECT_EQ(Number("ds_stack_pop", {DsNumber(id)}), 1);
    EXPECT_EQ(Number("ds_stack_empty", {DsNumber(id)}), 1);
    // Popping or reading the top of an empty stack gives undefined but does not count as using a
    // missing stack, which is why the report count below is still 0.
    EXPECT_EQ(Kind("ds_stack_pop", {DsNumber(id)}), VALUE_UNDEFINED);
    EXPECT_EQ(Kind("ds_stack_top", {DsNumber(id)}), VALUE_UNDEFINED);
    EXPECT_EQ(TakeMissingReports(), 0);
}

TEST_F(DsStackBuiltins, PushWithTheIdAloneReportsAndChangesNothing) {
    const double id = Number("ds_stack_create", {});
    // The id names an existing stack, so the report comes from the lack of values. The second call
    // expects 1 again, not 2, because taking the count also resets it.
    Call("ds_stack_push", {DsNumber(id)});
    EXPECT_EQ(TakeMissingReports(), 1);
    Call("ds_stack_push", {});
    EXPECT_EQ(TakeMissingReports(), 1);
    EXPECT_EQ(Number("ds_stack_size", {DsNumber(id)}), 0);
}

TEST_F(DsStackBuiltins, WriteAndReadCarryTheContents) {
    const double source = Number("ds_stack_create", {});
    EXPECT_EQ(Text("ds_stack_write", {DsNumber(source)}), "6600000000000000");
    Call("ds_stack_push", {DsNumber(source), DsNumber(1), DsString("ab")});
    const std::string text = Text("ds_stack_write", {DsNumber(source)});
    // The text is 102 (66000000), the count 2, kind 0 with the double 1.0, then kind 1 with length
    // 2 and the bytes of "ab". Entries are written bottom first, so reading them back in order
    // leaves "ab" on top.
    EXPECT_EQ(text, "660000000200000000000000000000000000F03F01000000020000006162");

    const double copy = Number("ds_stack_create", {});
    Call("ds_stack_read", {DsNumber(copy), DsString(text.c_str())});
    EXPECT_EQ(Text("ds_stack_pop", {DsNumber(copy)}), "ab");
    EXPECT_EQ(Number("ds_stack_pop", {DsNumber(copy)}), 1);
}

} // namespace
